#include "net/FtpClient.h"

#include "net/CurlGlobal.h"
#include "net/CurlSlices.h"
#include "net/FtpListingLines.h"
#include "net/FtpTempFile.h"
#include "net/FtpUrl.h"
#include "platform/BackgroundJob.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>

#ifndef _WIN32
#include <sys/select.h>
#endif

namespace net {

namespace {

// Where the body of one request goes: the listing text, the download's file, or nowhere.
struct BodySink {
    std::string* text = nullptr;
    FtpTempFile* file = nullptr;
    std::int64_t bytes = 0;
    bool overflow = false; // the text grew past kMaxListingBytes
    // A file stops at one byte more than this, when not negative: it is not the file expected.
    std::int64_t fileLimit = -1;
    bool tooLong = false;
    // Bytes the file already ends with, expected again first (a continued transfer's overlap):
    // compared and not written. `changed` when they came back different.
    std::string expectAgain;
    std::size_t matched = 0;
    bool changed = false;
};

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t bytes = size * count;
    auto* sink = static_cast<BodySink*>(user);
    if (!sink)
        return bytes;
    if (sink->file && sink->fileLimit >= 0 &&
        sink->bytes + static_cast<std::int64_t>(bytes) > sink->fileLimit) {
        sink->tooLong = true;
        return 0; // curl stops with a write error
    }
    std::size_t skip = 0;
    if (sink->matched < sink->expectAgain.size()) {
        skip = std::min(bytes, sink->expectAgain.size() - sink->matched);
        if (sink->expectAgain.compare(sink->matched, skip, data, skip) != 0) {
            sink->changed = true;
            return 0;
        }
        sink->matched += skip;
    }
    if (sink->file && skip < bytes && !sink->file->write(data + skip, bytes - skip))
        return 0;
    if (sink->text) {
        if (sink->text->size() + bytes > kMaxListingBytes) {
            sink->overflow = true;
            return 0;
        }
        sink->text->append(data, bytes);
    }
    sink->bytes += static_cast<std::int64_t>(bytes);
    return bytes;
}

// The server's replies of one request: the last complete one is kept for messages, and the SIZE
// answers for a SIZE sent as a bare command.
struct Replies {
    std::string last;
    std::vector<std::string> sizes;
};

std::size_t takeReply(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t bytes = size * count;
    auto* replies = static_cast<Replies*>(user);
    std::string line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (!line.empty())
        replies->last = line.substr(0, 512);
    if (line.rfind("213 ", 0) == 0)
        replies->sizes.push_back(line.substr(4, 64));
    return bytes;
}

// "213 12345": the number, or -1.
std::int64_t sizeFromReply(const std::string& text) {
    std::int64_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        if (value > (INT64_MAX - 9) / 10)
            return -1;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : -1;
}

// True when libcurl has no socket to wait on (curl_multi_fdset gives -1). It then goes on only
// when called again: after a passive data connection has connected, this libcurl can sit in that
// state with the RETR not yet sent.
bool waitsOnNoSocket(CURLM* multi) {
    fd_set readable, writable, failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    int highest = -1;
    return curl_multi_fdset(multi, &readable, &writable, &failed, &highest) == CURLM_OK &&
           highest < 0;
}

bool isTimeOut(CURLcode code) {
    return code == CURLE_OPERATION_TIMEDOUT || code == CURLE_FTP_ACCEPT_TIMEOUT;
}

// Failures after which curl does not keep the control connection, though it may still show its
// socket at this point.
bool dropsConnection(CURLcode code) {
    return isTimeOut(code) || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
           code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE || code == CURLE_COULDNT_CONNECT;
}

void emitStatus(const FtpEvents& events, FtpStatus status, const std::string& text) {
    if (events.status)
        events.status(status, text);
}

} // namespace

struct FtpClient::Impl {
    // The multi handle keeps the control connection between requests; its clean-up sends QUIT.
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::vector<std::string> folders;
    bool connected = false;
    // Set by a time-out: the server is taken as gone until the next Connect.
    bool lost = false;
    FtpLoss loss = FtpLoss::None;
    std::string lostText;
    // From a successful login on: a broken connection is then made again to see whether the
    // server is still there.
    bool loggedIn = false;
    bool probing = false;
    std::string host;
    int port = 21;
    Replies replies;
    bool binary = true;
    // The size just asked for, so that fetching the same file does not ask the server again.
    std::string sizedUrl;
    std::int64_t sizedLength = -1;
    // The folder the server is known to be in, when it is known.
    std::optional<std::vector<std::string>> serverFolders;
    // After a listing the server may be in ASCII mode, where servers refuse SIZE.
    bool typeUnsure = true;
    // SIZE replies ("213 <n>") of the current request.
    std::vector<std::string> sizeReplies;
    // Commands sent right before the next transfer (a REST), never before a request without
    // body such as the probe of a broken connection.
    curl_slist* prequote = nullptr;
    // The last request was ended by FtpEvents::cancelled.
    bool cancelledNow = false;

    ~Impl() { close(); }

    // Closes the session as close() does, but with a short limit on the answer to QUIT and with
    // the wait on another thread, so that `idle` keeps the window painting meanwhile.
    void closeGently(const FtpEvents& events) {
        if (!easy || !multi) {
            close();
            return;
        }
        curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         static_cast<long>(kQuitWaitSeconds));
        // The handle that closes cached connections takes its limits from the last one added.
        if (curl_multi_add_handle(multi, easy) == CURLM_OK)
            curl_multi_remove_handle(multi, easy);
        // Waited on in 50 ms slices that end as soon as the answer came: a server that answers
        // at once costs no slice.
        platform::BackgroundJob closing([this] { close(); });
        while (!closing.waitFor(std::chrono::milliseconds(50))) {
            if (events.idle)
                events.idle();
        }
    }

    void close() {
        if (easy) {
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        connected = false;
        loggedIn = false;
    }

    void markLost(FtpLoss kind, const std::string& text) {
        if (lost)
            return;
        lost = true;
        loss = kind;
        connected = false;
        lostText = text;
    }

    void open(const FtpClient& client) {
        host = client.Host;
        port = client.Port;
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (!multi || !easy) {
            close();
            throw FtpError("Cannot start the FTP session.");
        }
        CURL* h = easy;
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
#else
        curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_FTP));
#endif
        // An empty proxy text overrides ftp_proxy and friends from the environment.
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_USERNAME, client.Username.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, client.Password.c_str());
        // nullptr = passive; "-" = active on the address of the control connection.
        curl_easy_setopt(h, CURLOPT_FTPPORT, client.Passive ? nullptr : "-");
        // A passive reply naming another host is not followed: the control connection's
        // address is used instead.
        curl_easy_setopt(h, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
        curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 0L);
        curl_easy_setopt(h, CURLOPT_TCP_KEEPALIVE, 0L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, takeBody);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, takeReply);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &replies);
        const long limit = client.NoDataTimeoutSeconds;
        if (limit > 0) {
            curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limit);
            curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, limit);
            curl_easy_setopt(h, CURLOPT_ACCEPTTIMEOUT_MS, limit * 1000L);
            // Less than one byte a second for that long counts as a broken transfer.
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limit);
        }
    }

    // The library's reason, followed by the server's own reply when it does not already say it.
    std::string failureText(CURLcode code) const {
        std::string text =
            errbuf[0] != '\0' ? std::string(errbuf) : std::string(curl_easy_strerror(code));
        const std::string& reply = replies.last;
        const bool refusal = !reply.empty() && (reply[0] == '4' || reply[0] == '5');
        if (!isTimeOut(code) && refusal && text.find(reply) == std::string::npos)
            text += " (" + reply + ")";
        return text;
    }

    // FtpCancelled after a cancelled request, FtpConnectionLost once the connection has timed
    // out, FtpError otherwise.
    [[noreturn]] void fail(const std::string& text) const {
        if (cancelledNow)
            throw FtpCancelled("Cancelled.");
        if (lost)
            throw FtpConnectionLost(text);
        throw FtpError(text);
    }

    void requireAlive() const {
        if (lost)
            throw FtpConnectionLost(lostText);
    }

    static constexpr int kSliceMs = 100;

    // Runs one request (performOnce), then judges a failure: a time-out loses the session, and a
    // connection broken after the login has the server probed.
    CURLcode perform(const FtpEvents& events, const std::vector<std::string>& requestFolders,
                     const std::string& url, bool noBody, BodySink* sink, bool reportWork) {
        const CURLcode result = performOnce(events, requestFolders, url, noBody, sink, reportWork);
        if (cancelledNow)
            return result;
        if (isTimeOut(result))
            markLost(FtpLoss::TimedOut,
                     "Connection to the FTP server lost: " + failureText(result));
        else if (loggedIn && !probing && dropsConnection(result))
            probeServer(events, result);
        return result;
    }

    // perform, and once more when the connection broke and the server still answers (its probe
    // logged in again): a line that drops for a moment costs no folder and no listing.
    // `reset` empties what the first try received.
    template <typename Reset>
    CURLcode performOnceMore(const FtpEvents& events,
                             const std::vector<std::string>& requestFolders, const std::string& url,
                             bool noBody, BodySink* sink, Reset reset) {
        CURLcode result = perform(events, requestFolders, url, noBody, sink, sink != nullptr);
        if (result != CURLE_OK && dropsConnection(result) && !lost && loggedIn &&
            !(sink && sink->overflow)) {
            reset();
            result = perform(events, requestFolders, url, noBody, sink, sink != nullptr);
        }
        return result;
    }

    // Runs one request to its end in slices of at most kSliceMs, letting `idle` run between them.
    // With `reportWork` the bytes received so far go to `work` whenever they grew.
    CURLcode performOnce(const FtpEvents& events, const std::vector<std::string>& requestFolders,
                         const std::string& url, bool noBody, BodySink* sink, bool reportWork) {
        errbuf[0] = '\0';
        replies = Replies{};
        cancelledNow = false;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOBODY, noBody ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_PREQUOTE, noBody ? nullptr : prequote);
        curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, binary ? 0L : 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, sink);
        CurlSlices slices(multi, easy);
        if (!slices.attached())
            return CURLE_FAILED_INIT;

        CURLcode result = CURLE_OK;
        std::int64_t reported = 0;
        // Without a socket to wait on, curl is asked again at once, then after 1 ms, doubling
        // while nothing changes: a whole slice there cost 100 ms per fetched file.
        int blindWaitMs = 0;
        for (;;) {
            const CurlSlices::Slice slice = slices.perform();
            if (slice.done)
                result = slice.result;
            if (slice.multiFailed)
                std::snprintf(errbuf, sizeof errbuf, "%s", curl_multi_strerror(slice.multiResult));
            if (reportWork && sink && sink->bytes != reported) {
                reported = sink->bytes;
                if (events.work)
                    events.work(reported);
            }
            if (slice.finished())
                break;
            int waitMs = kSliceMs;
            if (waitsOnNoSocket(multi)) {
                waitMs = blindWaitMs;
                blindWaitMs = std::clamp(blindWaitMs * 2, 1, kSliceMs);
            } else {
                blindWaitMs = 0;
            }
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
            if (events.idle)
                events.idle();
            if (events.cancelled && events.cancelled()) {
                cancelledNow = true;
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
        }
        // Asked while the handle is still in the multi handle: a control connection that curl
        // closed (lost, or wedged by the failure) no longer shows a socket.
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
            socket = CURL_SOCKET_BAD;
        connected = !cancelledNow && socket != CURL_SOCKET_BAD && !dropsConnection(result);
        // After a refusal the server may have stopped half-way through the folder changes.
        if (result == CURLE_OK && connected)
            serverFolders = requestFolders;
        else
            serverFolders.reset();
        return result;
    }

    // The connection broke after the login: a new login tells a server that dropped one
    // connection (the session goes on) from one that is gone (the session is lost, so that the
    // run says so once instead of failing every file that follows). The failure's own texts are
    // kept for the caller.
    void probeServer(const FtpEvents& events, CURLcode result) {
        const std::string failure = failureText(result);
        char savedErrbuf[CURL_ERROR_SIZE];
        std::copy(std::begin(errbuf), std::end(errbuf), std::begin(savedErrbuf));
        const Replies savedReplies = replies;
        CURLcode again = result;
        if (result != CURLE_COULDNT_CONNECT) {
            probing = true;
            again = perform(events, {}, ftpUrl(host, port, {}), true, nullptr, false);
            probing = false;
        }
        if (again != CURLE_OK && !lost)
            markLost(FtpLoss::Unreachable,
                     "Connection to the FTP server lost: " + failure +
                         (again == result ? std::string() : "; " + failureText(again)));
        std::copy(std::begin(savedErrbuf), std::end(savedErrbuf), std::begin(errbuf));
        replies = savedReplies;
    }

    // SIZE as a bare command on the open connection, when the server is known to be in the
    // current folder: one round trip, with no REST and no TYPE per file. False when that could
    // not be done (the caller then asks as curl does); `length` is -1 when the server gave none.
    bool bareSize(const FtpEvents& events, const std::string& host, int port,
                  const std::string& name, std::int64_t& length) {
        if (!connected || !serverFolders || *serverFolders != folders)
            return false;
        curl_slist* commands = nullptr;
        if (typeUnsure)
            commands = curl_slist_append(commands, "TYPE I");
        // "*": a refused SIZE does not fail the request.
        curl_slist* withSize = curl_slist_append(commands, ("*SIZE " + name).c_str());
        if (!withSize) {
            curl_slist_free_all(commands);
            return false;
        }
        commands = withSize;
        curl_easy_setopt(easy, CURLOPT_QUOTE, commands);
        const CURLcode result =
            perform(events, folders, ftpUrl(host, port, folders), true, nullptr, false);
        curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(commands);
        long connects = 0;
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
        if (lost) {
            length = -1;
            return true;
        }
        // A new connection got the command before entering the folder: not this file's answer.
        if (result != CURLE_OK || connects > 0)
            return false;
        typeUnsure = false;
        length = replies.sizes.empty() ? -1 : sizeFromReply(replies.sizes.back());
        return true;
    }

    std::int64_t contentLength() const {
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
            return -1;
        return length >= 0 ? static_cast<std::int64_t>(length) : -1;
    }

    void requireSession() const {
        if (!easy)
            throw FtpError("Not connected.");
    }
};

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {}

FtpClient::~FtpClient() = default;

void FtpClient::Connect() {
    ensureCurlGlobalInit();
    impl_->close();
    impl_->folders.clear();
    impl_->serverFolders.reset();
    impl_->typeUnsure = true;
    impl_->lost = false;
    impl_->loss = FtpLoss::None;
    impl_->lostText.clear();
    emitStatus(events, FtpStatus::Resolving, "Resolving hostname " + Host + ".");
    emitStatus(events, FtpStatus::Connecting, "Connecting to " + Host + ".");
    impl_->open(*this);
    // Nothing but the login: connect, USER, PASS and PWD of the login folder.
    const CURLcode result =
        impl_->perform(events, {}, ftpUrl(Host, Port, {}), true, nullptr, false);
    if (result != CURLE_OK) {
        const std::string text = impl_->failureText(result);
        const bool cancelled = impl_->cancelledNow;
        impl_->close();
        if (cancelled)
            throw FtpCancelled("Cancelled.");
        throw FtpError(text);
    }
    impl_->connected = true;
    impl_->loggedIn = true;
    emitStatus(events, FtpStatus::Connected, "Connected.");
}

void FtpClient::TypeBinary() {
    impl_->binary = true;
}

void FtpClient::ChangeDir(const std::string& name) {
    if (name == "..") {
        ChangeDirUp();
        return;
    }
    impl_->requireSession();
    impl_->requireAlive();
    if (name.empty())
        throw FtpError("No folder name given.");
    auto folders = impl_->folders;
    folders.push_back(name);
    // A request without body on the folder makes curl enter it, so a refusal shows here.
    const CURLcode result =
        impl_->performOnceMore(events, folders, ftpUrl(Host, Port, folders), true, nullptr, [] {});
    if (result != CURLE_OK)
        impl_->fail(printableName(name) + ": " + impl_->failureText(result));
    impl_->folders = std::move(folders);
}

void FtpClient::ChangeDirUp() {
    impl_->requireSession();
    impl_->requireAlive();
    auto& folders = impl_->folders;
    if (!folders.empty() && folders.back() != "..") {
        folders.pop_back();
        return;
    }
    // Above the login folder: the server decides whether that exists.
    auto above = folders;
    above.push_back("..");
    const CURLcode result =
        impl_->performOnceMore(events, above, ftpUrl(Host, Port, above), true, nullptr, [] {});
    if (result != CURLE_OK)
        impl_->fail(impl_->failureText(result));
    folders = std::move(above);
}

std::vector<std::string> FtpClient::List() {
    impl_->requireSession();
    impl_->requireAlive();
    std::string text;
    BodySink sink;
    sink.text = &text;
    if (events.workBegin)
        events.workBegin();
    emitStatus(events, FtpStatus::Transferring, "Transferring.");
    // A folder address makes curl send LIST (DIRLISTONLY is off), in ASCII mode.
    const CURLcode result = impl_->performOnceMore(
        events, impl_->folders, ftpUrl(Host, Port, impl_->folders), false, &sink, [&] {
            text.clear();
            sink = BodySink{};
            sink.text = &text;
        });
    // Listings go in ASCII mode.
    impl_->typeUnsure = true;
    if (events.workEnd)
        events.workEnd(WorkMode::Read);
    if (result != CURLE_OK) {
        std::string error = impl_->failureText(result);
        if (sink.overflow) {
            // A server that sends that much is not one to go on with.
            error =
                "Listing larger than " + std::to_string(kMaxListingBytes >> 20) + " MiB refused.";
            impl_->markLost(FtpLoss::ListingTooLarge, error);
        }
        emitStatus(events, FtpStatus::Aborted, error);
        impl_->fail(error);
    }
    emitStatus(events, FtpStatus::Ready, "Ready.");
    return splitListingLines(text);
}

std::int64_t FtpClient::Size(const std::string& name) {
    if (!impl_->easy || impl_->lost || !safeRemoteName(name))
        return -1;
    const std::string url = ftpUrl(Host, Port, impl_->folders, name);
    std::int64_t length = -1;
    if (!impl_->bareSize(events, Host, Port, name, length)) {
        // curl's own way: TYPE I when needed, SIZE and REST 0, entering the folder first.
        const CURLcode result = impl_->perform(events, impl_->folders, url, true, nullptr, false);
        length = result == CURLE_OK ? impl_->contentLength() : -1;
        if (result == CURLE_OK)
            impl_->typeUnsure = false;
    }
    impl_->sizedUrl = length >= 0 ? url : std::string();
    impl_->sizedLength = length;
    return length;
}

void FtpClient::Get(const std::string& remoteName, const std::string& localPath,
                    std::int64_t expectedSize, std::optional<double> modified) {
    impl_->requireSession();
    impl_->requireAlive();
    if (!safeRemoteName(remoteName))
        throw FtpError("Unsafe remote name refused: " + printableName(remoteName));
    FtpTempFile temp{std::filesystem::path(localPath)};
    Receive(remoteName, temp, expectedSize);
    try {
        temp.replaceTarget(modified, replaceQueue);
    } catch (const FtpError& e) {
        emitStatus(events, FtpStatus::Aborted, e.what());
        impl_->fail(e.what());
    }
}

void FtpClient::Receive(const std::string& remoteName, FtpTempFile& part,
                        std::int64_t expectedSize) {
    impl_->requireSession();
    impl_->requireAlive();
    if (!safeRemoteName(remoteName))
        throw FtpError("Unsafe remote name refused: " + printableName(remoteName));
    const std::string url = ftpUrl(Host, Port, impl_->folders, remoteName);
    // The byte count is checked against the size given, else the one just asked for.
    const bool sized = url == impl_->sizedUrl && impl_->sizedLength >= 0;
    const std::int64_t expected =
        expectedSize >= 0 ? expectedSize : (sized ? impl_->sizedLength : -1);
    impl_->sizedUrl.clear();
    const auto failWith = [this](const std::string& error, bool cut) {
        if (impl_->cancelledNow)
            impl_->fail(error);
        emitStatus(events, FtpStatus::Aborted, error);
        if (cut && !impl_->lost)
            throw FtpTransferCut(error);
        impl_->fail(error);
    };
    // Once from the first byte again: a file longer than listed, or a continued one that came
    // out short or different.
    const auto startOver = [&](const std::string& why) {
        if (part.restarts() > 0)
            failWith(why, false);
        if (!part.restart())
            failWith(part.writeError(), false);
    };
    bool restRefused = false;
    for (;;) {
        // A server that refused REST sends the file from its first byte.
        if (restRefused && part.bytesWritten() > 0 && !part.restart(false))
            failWith(part.writeError(), false);
        const std::int64_t have = part.bytesWritten();
        BodySink sink;
        sink.file = &part;
        sink.fileLimit = expected;
        curl_slist* commands = nullptr;
        if (have > 0) {
            const auto again = part.tail(kResumeOverlapBytes);
            if (!again) {
                startOver(part.writeError().empty() ? "Cannot read back " + part.path().string()
                                                    : part.writeError());
                continue;
            }
            sink.expectAgain = *again;
            sink.bytes = have - static_cast<std::int64_t>(again->size());
            // Sent right before RETR; without "*" a refusal fails the request, so a server that
            // would send from the first byte anyway is told apart.
            commands = curl_slist_append(nullptr, ("REST " + std::to_string(sink.bytes)).c_str());
            if (!commands)
                failWith("Out of memory.", false);
        }
        if (events.workBegin)
            events.workBegin();
        emitStatus(events, FtpStatus::Transferring, "Transferring.");
        // RETR at once: curl would otherwise ask SIZE first and give up when the server refuses
        // it.
        curl_easy_setopt(impl_->easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        impl_->prequote = commands;
        const CURLcode result = impl_->perform(events, impl_->folders, url, false, &sink, true);
        impl_->prequote = nullptr;
        curl_easy_setopt(impl_->easy, CURLOPT_PREQUOTE, nullptr);
        curl_slist_free_all(commands);
        if (events.workEnd)
            events.workEnd(WorkMode::Read);
        part.countFetchedAgain(static_cast<std::int64_t>(sink.matched));

        if (commands && result == CURLE_QUOTE_ERROR && sink.matched == 0 && !impl_->lost) {
            restRefused = true; // from the first byte, on the same connection
            continue;
        }
        if (sink.changed) {
            startOver(printableName(remoteName) + ": changed on the server during the transfer.");
            continue;
        }
        if (sink.tooLong) {
            startOver(printableName(remoteName) + ": more than the expected " +
                      std::to_string(expected) + " bytes received.");
            continue;
        }
        if (result != CURLE_OK) {
            if (result == CURLE_WRITE_ERROR && !part.writeError().empty())
                failWith(part.writeError(), false);
            failWith(printableName(remoteName) + ": " + impl_->failureText(result),
                     dropsConnection(result));
        }
        if (expected >= 0 && expected != part.bytesWritten()) {
            const std::string error = "Transfer of " + printableName(remoteName) +
                                      " incomplete: " + std::to_string(part.bytesWritten()) +
                                      " of " + std::to_string(expected) + " bytes received.";
            // A continued transfer that brought nothing new: the server did not go on where it
            // was asked to, so the file is fetched once more from its first byte.
            if (have > 0 && part.bytesWritten() <= have) {
                startOver(error);
                continue;
            }
            // Ended short after new bytes (some systems end a reset connection as if it closed
            // well): a cut, continued by the next try.
            failWith(error, part.bytesWritten() < expected);
        }
        emitStatus(events, FtpStatus::Ready, "Ready.");
        return;
    }
}

void FtpClient::Reconnect() {
    const std::vector<std::string> folders = impl_->folders;
    impl_->closeGently(events);
    try {
        Connect();
    } catch (const FtpCancelled&) {
        throw;
    } catch (const FtpError& e) {
        impl_->markLost(FtpLoss::Unreachable,
                        std::string("Connection to the FTP server lost: ") + e.what());
        throw FtpConnectionLost(impl_->lostText);
    }
    impl_->folders = folders;
}

bool FtpClient::Connected() const {
    return impl_->connected;
}

bool FtpClient::Lost() const {
    return impl_->lost;
}

FtpLoss FtpClient::Loss() const {
    return impl_->loss;
}

const std::string& FtpClient::LossText() const {
    return impl_->lostText;
}

void FtpClient::Disconnect() {
    if (!impl_->easy) {
        impl_->close();
        return;
    }
    emitStatus(events, FtpStatus::Disconnecting, "Disconnecting.");
    impl_->closeGently(events);
    impl_->folders.clear();
    emitStatus(events, FtpStatus::Disconnected, "Disconnected.");
}

} // namespace net
