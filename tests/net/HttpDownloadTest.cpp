/*
 * Tests HttpDownload against a local HTTP server whose routes are set by JSON texts. These give
 * the status, body, size, chunking, cut points, stalls and delays. Each test fetches into a
 * scratch folder and checks the target file, the temporary files left, the requests the server
 * recorded and the events gathered by EventLog. A failing fetch must throw HttpDownloadError and
 * leave an existing target unchanged, or create none. Timing tests bound the no-data limit, the
 * low-speed limit and cancelling, and check that idle keeps firing while the client waits.
 */
#include "net/HttpDownload.h"
#include "net/HttpUrlEncode.h"

#include "HttpFileServer.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
// The C runtime's names for the POSIX calls (they change the process environment too).
int setenv(const char* name, const char* value, int) {
    // The third argument is ignored: _putenv_s always replaces the value.
    return _putenv_s(name, value);
}
int unsetenv(const char* name) {
    // On the Windows runtime, setting an empty value removes the variable.
    return _putenv_s(name, "");
}
#endif

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// What the events of one download said.
struct EventLog {
    // Totals passed to workBegin; the chunked case expects -1, as no length is announced there.
    std::vector<std::int64_t> begins;
    std::vector<std::int64_t> work;
    int ends = 0;
    int idles = 0;
    // The gap starts at zero, and lastIdle starts when the log is built, so the first gap runs
    // from then.
    Clock::duration longestIdleGap{};
    Clock::time_point lastIdle = Clock::now();

    void attach(net::HttpDownload& http) {
        http.events.workBegin = [this](std::int64_t total) { begins.push_back(total); };
        http.events.work = [this](std::int64_t bytes) { work.push_back(bytes); };
        http.events.workEnd = [this] { ++ends; };
        // Each idle call measures the time since the one before it and keeps the longest gap.
        http.events.idle = [this] {
            const auto now = Clock::now();
            longestIdleGap = std::max(longestIdleGap, now - lastIdle);
            lastIdle = now;
            ++idles;
        };
    }
};

// i % 251 repeats every 251 bytes, for example byte 256 is 5. A block that is lost or doubled at a
// power-of-two size then changes the content and fails the comparison.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// Names in `folder` other than `keep`: temporary files left behind.
std::vector<std::string> strayFiles(const std::string& folder, const std::string& keep) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != keep)
            names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(HttpDownload, SendsTheFixedRequestWithoutProxyRangeOrAuthentication) {
    HttpFileServer server;
    server.route("/pasta/Servidor.exe", R"({"body": "novo"})");
    ScratchFolder folder;
    // A proxy named by the environment is not used.
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:9", 1);

    net::HttpDownload http;
    http.Get(server.url("/pasta/Servidor.exe"), folder.file("Servidor.exe"));
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");

    EXPECT_EQ(folder.read("Servidor.exe"), "novo");
    const auto requests = server.requests();
    // Exactly one request reached the server.
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests.front();
    EXPECT_EQ(request.line, "GET /pasta/Servidor.exe HTTP/1.1");
    EXPECT_EQ(request.header("Accept"), std::vector<std::string>{"text/html, */*"});
    EXPECT_EQ(request.header("Content-Type"), std::vector<std::string>{"text/html"});
    EXPECT_EQ(request.header("User-Agent"),
              std::vector<std::string>{"Mozilla/3.0 (compatible; Indy Library)"});
    EXPECT_EQ(request.header("Host"),
              std::vector<std::string>{"127.0.0.1:" + std::to_string(server.port())});
    // Nothing is asked for resuming or with credentials.
    for (const char* absent : {"Range", "If-Range", "Authorization", "Proxy-Authorization"})
        EXPECT_TRUE(request.header(absent).empty()) << absent;
}

TEST(HttpDownload, WritesTheBodyWithItsLengthOrInChunks) {
    HttpFileServer server;
    const std::string body = pattern(300000);
    // These routes send pattern bytes in 20000-byte pieces. /chunks uses chunked encoding, so no
    // length is known in advance.
    server.route("/com", R"({"size": 300000, "chunk": 20000})");
    server.route("/chunks", R"({"size": 300000, "chunk": 20000, "chunked": true})");
    struct Case {
        const char* path;
        std::int64_t announced;
    };
    // announced is what workBegin must receive: the length for /com and -1 for the chunked route.
    for (const Case c : {Case{"/com", 300000}, Case{"/chunks", -1}}) {
        SCOPED_TRACE(c.path);
        ScratchFolder folder;
        // A shorter old file, to be replaced whole.
        folder.write("Servidor.exe", "versao antiga");
        net::HttpDownload http;
        EventLog log;
        log.attach(http);

        http.Get(server.url(c.path), folder.file("Servidor.exe"));

        EXPECT_EQ(folder.read("Servidor.exe"), body);
        EXPECT_TRUE(strayFiles(folder.path(), "Servidor.exe").empty());
        EXPECT_EQ(log.begins, std::vector<std::int64_t>{c.announced});
        ASSERT_FALSE(log.work.empty());
        // Default ordering here, so equal counts one after another are allowed.
        EXPECT_TRUE(std::is_sorted(log.work.begin(), log.work.end()));
        EXPECT_EQ(log.work.back(), 300000);
        EXPECT_EQ(log.ends, 1);
    }
}

TEST(HttpDownload, FailedAnswersLeaveTheTargetAsItWas) {
    HttpFileServer server;
    server.route("/novo", R"({"body": "conteudo novo"})");
    server.route("/404", R"({"status": 404, "body": "pagina de erro"})");
    server.route("/500", R"({"status": 500, "body": "erro"})");
    server.route("/301", R"({"status": 301, "location": "/novo"})");
    server.route("/302", R"({"status": 302, "location": "/novo", "body": "movido"})");
    server.route("/cortado", R"({"size": 200000, "cut_at": 120000})");
    // Answers of 200 that cannot be trusted to hold the whole file.
    server.route("/vazio", R"({"body": ""})");
    server.route("/vazio-chunks", R"({"body": "", "chunked": true})");
    server.route("/sem-tamanho", R"({"body": "<html>manutencao</html>", "no_length": true})");
    server.route("/sem-tamanho-cortado",
                 R"({"size": 200000, "cut_at": 100000, "no_length": true})");
    server.route("/chunks-cortado", R"({"size": 200000, "cut_at": 100000, "chunked": true})");
    const std::vector<std::string> paths{"/404",           "/500",         "/301",
                                         "/302",           "/cortado",     "/vazio",
                                         "/vazio-chunks",  "/sem-tamanho", "/sem-tamanho-cortado",
                                         "/chunks-cortado"};
    // Routes that answer 200, for which workBegin may already have fired. Error statuses and
    // redirects must fail before any work is announced.
    const std::vector<std::string> successAnswers{
        "/cortado",       "/vazio", "/vazio-chunks", "/sem-tamanho", "/sem-tamanho-cortado",
        "/chunks-cortado"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // Each route runs both with an old target and with none.
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(existed ? "file existed" : "no file before");
            ScratchFolder folder;
            if (existed)
                folder.write("Servidor.exe", "versao antiga");
            // Counted before the fetch, so a followed redirect would show as a second request.
            const std::size_t before = server.requests().size();
            net::HttpDownload http;
            EventLog log;
            log.attach(http);

            EXPECT_THROW(http.Get(server.url(path), folder.file("Servidor.exe")),
                         net::HttpDownloadError);

            if (existed) {
                EXPECT_EQ(folder.read("Servidor.exe"), "versao antiga");
            } else {
                EXPECT_FALSE(fs::exists(folder.file("Servidor.exe")));
            }
            EXPECT_TRUE(strayFiles(folder.path(), "Servidor.exe").empty());
            // A redirect is not followed: one request only.
            EXPECT_EQ(server.requests().size(), before + 1);
            // workEnd fires exactly once even when the fetch fails.
            EXPECT_EQ(log.ends, 1);
            if (std::find(successAnswers.begin(), successAnswers.end(), path) ==
                successAnswers.end()) {
                EXPECT_TRUE(log.begins.empty());
            }
        }
    }
}

TEST(HttpDownload, FailureTextsSayWhatWentWrong) {
    HttpFileServer server;
    server.route("/404", R"({"status": 404, "body": "x"})");
    server.route("/cortado", R"({"size": 2000, "cut_at": 1000})");
    ScratchFolder folder;
    const auto failure = [&](const std::string& path) {
        try {
            // A fresh download object for each call.
            net::HttpDownload().Get(server.url(path), folder.file("f"));
        } catch (const net::HttpDownloadError& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    // The message is the status line exactly as the server sent it.
    EXPECT_EQ(failure("/404"), "HTTP/1.1 404 Not Found");
    // The route stops at 1000 of its 2000 bytes, and the message must mention that 1000.
    EXPECT_NE(failure("/cortado").find("1000"), std::string::npos);
}

TEST(HttpDownload, StalledServerFailsAfterTheNoDataLimitWhileIdleKeepsRunning) {
    HttpFileServer server;
    // The server sends 4000 bytes and then stops sending.
    server.route("/parado", R"({"size": 100000, "stall_after": 4000, "stall": 30})");
    ScratchFolder folder;
    net::HttpDownload http;
    http.NoDataTimeoutSeconds = 2;
    EventLog log;
    log.attach(http);
    const auto start = Clock::now();

    EXPECT_THROW(http.Get(server.url("/parado"), folder.file("Servidor.exe")),
                 net::HttpDownloadError);

    const auto took = Clock::now() - start;
    // curl judges the rate over its last few seconds, so the limit runs from a little later.
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::seconds(15));
    ASSERT_FALSE(log.work.empty());
    // The last count is the 4000 bytes that did arrive.
    EXPECT_EQ(log.work.back(), 4000);
    // At least 6 idle calls over about 2 s of waiting.
    EXPECT_GE(log.idles, 6);
    // Slices of at most 250 ms; a gap of seconds would be a frozen window.
    EXPECT_LT(log.longestIdleGap, std::chrono::milliseconds(2000));
    EXPECT_FALSE(fs::exists(folder.file("Servidor.exe")));
    // With an empty keep every name counts, so not even the target may exist.
    EXPECT_TRUE(strayFiles(folder.path(), "").empty());
}

TEST(HttpDownload, TrickleFailsAfterTheLowSpeedLimitWhileASlowLinePasses) {
    HttpFileServer server;
    // 4 bytes a second: data keeps coming, so only the low-speed limit ends it.
    server.route("/gotejando", R"({"size": 100000, "chunk": 4, "chunk_delay": 1})");
    // About 40 KB/s for two and a half seconds.
    server.route("/lento", R"({"size": 100000, "chunk": 10000, "chunk_delay": 0.25})");
    struct Case {
        const char* path;
        bool fetched;
    };
    // Only the trickle fails; the slow line stays above 1000 bytes a second and completes.
    for (const Case c : {Case{"/gotejando", false}, Case{"/lento", true}}) {
        SCOPED_TRACE(c.path);
        ScratchFolder folder;
        folder.write("Servidor.exe", "versao antiga");
        net::HttpDownload http;
        // The fetch fails once it stays below 1000 bytes a second for 2 seconds.
        http.LowSpeedBytesPerSecond = 1000;
        http.LowSpeedSeconds = 2;
        const auto start = Clock::now();

        if (c.fetched) {
            http.Get(server.url(c.path), folder.file("Servidor.exe"));
            EXPECT_EQ(folder.read("Servidor.exe"), pattern(100000));
        } else {
            EXPECT_THROW(http.Get(server.url(c.path), folder.file("Servidor.exe")),
                         net::HttpDownloadError);
            EXPECT_EQ(folder.read("Servidor.exe"), "versao antiga");
            // The whole trickle would take 100000 / 4 = 25000 seconds, so the limit must end it
            // much sooner.
            EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
        }
        EXPECT_TRUE(strayFiles(folder.path(), "Servidor.exe").empty());
    }
}

TEST(HttpDownload, CancelEndsTheTransferAtOnceAndKeepsTheTarget) {
    HttpFileServer server;
    // Twenty seconds of transfer if nothing stopped it.
    server.route("/lento", R"({"size": 200000, "chunk": 10000, "chunk_delay": 1})");
    ScratchFolder folder;
    folder.write("Servidor.exe", "versao antiga");
    net::HttpDownload http;
    EventLog log;
    log.attach(http);
    bool cancel = false;
    // This replaces EventLog's work handler, so log.work stays empty. The first piece of data sets
    // cancel, and the next poll of cancelled returns true.
    http.events.work = [&cancel](std::int64_t) { cancel = true; };
    http.events.cancelled = [&cancel] { return cancel; };
    const auto start = Clock::now();

    EXPECT_THROW(http.Get(server.url("/lento"), folder.file("Servidor.exe")),
                 net::HttpDownloadError);

    // Far from the twenty seconds of the whole transfer.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    // workEnd still fires once after cancelling.
    EXPECT_EQ(log.ends, 1);
    EXPECT_EQ(folder.read("Servidor.exe"), "versao antiga");
    EXPECT_TRUE(strayFiles(folder.path(), "Servidor.exe").empty());
}

TEST(HttpDownload, NoRequestWhenTheFileCannotBeCreatedOrNoAddressIsGiven) {
    HttpFileServer server;
    server.route("/novo", R"({"body": "x"})");
    ScratchFolder folder;
    // The parent folder is missing, so the fetch fails before any request.
    EXPECT_THROW(net::HttpDownload().Get(server.url("/novo"), folder.file("falta/Servidor.exe")),
                 net::HttpDownloadError);
    // An empty address fails as well.
    EXPECT_THROW(net::HttpDownload().Get("", folder.file("Servidor.exe")), net::HttpDownloadError);
    // Neither failure sent a request to the server.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(folder.file("Servidor.exe")));
}

TEST(HttpDownload, AddressesAreEncodedForTheRequestLine) {
    // The space and ç are escaped, ç as its UTF-8 bytes. The query separators and the existing %20
    // are kept, so an escape is not escaped twice.
    EXPECT_EQ(net::encodeUrl("http://h/a b/ç?x=1&y=%20"), "http://h/a%20b/%C3%A7?x=1&y=%20");
    // Each of these characters is escaped in the path.
    EXPECT_EQ(net::encodeUrl("http://h/\"<>\\^`{|}"), "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D");

    HttpFileServer server;
    // The server sees the path as sent.
    server.route("/meu%20arquivo.exe", R"({"body": "ok"})");
    ScratchFolder folder;
    // The address is given with a raw space; the request line must carry %20.
    net::HttpDownload().Get(server.url("/meu arquivo.exe"), folder.file("f"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests().front().line, "GET /meu%20arquivo.exe HTTP/1.1");
}

} // namespace
