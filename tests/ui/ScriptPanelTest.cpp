/*
 * Tests the connection setup that the script run relies on, and the wait panel that starts it. The
 * fixture points address resolution at a local HTTP server, which answers with a scrambled
 * address. That lets the remote MySQL parameters be checked against a configured address, the
 * resolved one and the fallback. Other tests check the fixed Firebird parameters, how client
 * libraries are picked from the current and DLL folders, and the panel's look and its one-shot
 * timer. Messages go to a recorder, so none reaches the screen.
 */
#include "ui/ScriptPanel.h"
#include "scripts/ScriptConnections.h"
#include "scripts/ScriptTexts.h"
#include "scriptserver/DayCacheFile.h"
#include "scriptserver/HostTest.h"
#include "util/DeploymentConstants.h"

#include "util/Unscramble.h"

#include "HttpTestServer.h"
#include "MessageRecorder.h"
#include "ScratchFolder.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every case without a usable configured address expects "Server=" followed by this text.
constexpr const char* kResolvedAddress = "10.1.2.3";

// The scrambled form that Unscramble turns back into `plain`.
std::string scramble(int k, const std::string& plain) {
    // The key digit comes first, then each character is raised by 3 * k: with k = 1, "a" becomes
    // "1d".
    std::string text(1, static_cast<char>('0' + k));
    for (const char c : plain)
        text += static_cast<char>(static_cast<unsigned char>(c) + 3 * k);
    return text;
}

// Each test creates the window in its own current folder; the resolution service answers with
// kResolvedAddress and messages are recorded instead of shown.
class TaguardeTest : public ::testing::Test {
  protected:
    // The service is redirected and the cache cleared before any connection is made, so no address
    // kept from another test can be used.
    void SetUp() override {
        scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", server.port());
        scriptserver::HostTest::resetAddressCacheForTests();
        // Every request gets status 200 and a body of "ip:" followed by the key-1 scrambled form
        // of kResolvedAddress.
        server.answer(200, "ip:" + scramble(1, kResolvedAddress));
    }
    // Cleared again so the address resolved in this test does not reach the next one.
    void TearDown() override { scriptserver::HostTest::resetAddressCacheForTests(); }

    // Its requests() list grows by one for each resolution request, which the first test counts.
    HttpTestServer server;
    ScratchFolder folder{true};
    MessageRecorder boxes;
};

TEST_F(TaguardeTest, ScriptServerParametersTakeTheConfiguredOrTheResolvedAddress) {
    struct Case {
        const char* name;
        std::optional<std::string> atualizaCfg; // whole file; none: no file
        std::string server;
        std::string port;
    };
    const std::string resolved = std::string("Server=") + kResolvedAddress;
    // The fifth line of atualiza.cfg is taken as written, blanks included, and gives port 5000. A
    // name with no dot, a blank line, a file of four lines or no file gives the resolved address
    // and port 3306.
    const std::vector<Case> cases{
        {"address", "a\r\n21\r\n\r\n\r\n10.0.0.5\r\n", "Server=10.0.0.5", "Port=5000"},
        {"blanks kept", "a\r\n21\r\n\r\n\r\n 10.0.0.5 \r\n", "Server= 10.0.0.5 ", "Port=5000"},
        {"name without dot", "a\r\n21\r\n\r\n\r\nservidor\r\n", resolved, "Port=3306"},
        {"only blanks", "a\r\n21\r\n\r\n\r\n   \r\n", resolved, "Port=3306"},
        {"four lines", "a\r\n21\r\n\r\n10.0.0.5\r\n", resolved, "Port=3306"},
        {"no file", std::nullopt, resolved, "Port=3306"},
    };
    // Expected number of requests so far: one more for each case, six after the loop.
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing kept from the previous case: the service is asked every time.
        scriptserver::HostTest::resetAddressCacheForTests();
        // Removing a file that is not there just returns false, so the first case needs no special
        // path.
        std::filesystem::remove(folder.file(scriptserver::kDayCacheFileName));
        std::filesystem::remove(folder.file("atualiza.cfg"));
        if (c.atualizaCfg)
            folder.write("atualiza.cfg", *c.atualizaCfg);

        scripts::ScriptConnections connections;
        // The result is not checked here: with no Firebird client in the folder it is false, yet
        // the parameters are still filled.
        connections.setUp("");

        // Compared as a whole vector, so the order counts: the server is at index 3 and the port
        // at index 5, as other tests read them with at().
        const std::vector<std::string> expected{"Database=mssistema",
                                                "User_Name=" + util::Unscramble(ScriptServerUser),
                                                "Password=" +
                                                    util::Unscramble(ScriptServerPassword),
                                                c.server,
                                                "DriverID=MySQL",
                                                c.port};
        EXPECT_EQ(connections.remote.params().entries(), expected);
        // The service is asked also when the address is configured.
        EXPECT_EQ(server.requests().size(), ++requests);
    }
}

TEST_F(TaguardeTest, UnreachableResolutionServiceFallsBackQuickly) {
    // A port that was just free: the connection is refused at once.
    {
        // The server closes at the end of this block, leaving a port that nobody listens on.
        HttpTestServer closed;
        scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", closed.port());
    }
    scriptserver::HostTest::setTodayForTests([] { return dates::CalendarDate{2026, 3, 9}; });
    const auto start = std::chrono::steady_clock::now();
    scripts::ScriptConnections connections;
    connections.setUp("");
    // Passing null after setUp limits the fixed date to this one call.
    scriptserver::HostTest::setTodayForTests(nullptr);

    // Not the two 3 s waits a silent service gets: a refusal is final at once.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5900));
    // With the lookup refused, the server becomes the second unscrambled fallback and the port
    // 3306.
    EXPECT_EQ(connections.remote.params().at(3),
              "Server=" + util::Unscramble(ScriptServerFallback2));
    EXPECT_EQ(connections.remote.params().at(5), "Port=3306");
}

TEST_F(TaguardeTest, LocalDatabaseParametersAreFixed) {
    scripts::ScriptConnections connections;
    connections.setUp("");
    const std::vector<std::string> expected{"Database=",       "DriverID=IB",  "User_Name=root",
                                            "Password=847305", "SQLDialect=1", "PageSize=4096"};
    // Compared whole, so an extra or reordered entry fails just as a wrong value does.
    EXPECT_EQ(connections.local.params().entries(), expected);
}

TEST_F(TaguardeTest, MissingFirebirdClientIsReportedAndLeavesTheDefaultClient) {
    scripts::ScriptConnections connections;
    // The fresh folder holds no Firebird client, so setUp reports failure.
    EXPECT_FALSE(connections.setUp(""));
    // Saying so is the window's part.
    EXPECT_TRUE(boxes.messages().empty());
    // The text the window shows for this failure is fixed here, because the connection class shows
    // nothing.
    EXPECT_EQ(std::string(scripts::texts::kFirebirdClientMissing),
              "Arquivo do Firebird fbclient.dll não encontrado.");
    // Both libraries keep the empty default; neither is set after the failure.
    EXPECT_EQ(connections.local.clientLibrary(), "");
    EXPECT_EQ(connections.remote.clientLibrary(), "");
}

TEST_F(TaguardeTest, ClientLibrariesAreChosenFromTheCurrentAndDllFolders) {
    struct Case {
        const char* name;
        std::vector<std::string> files; // relative to the current folder
        std::string mysql;              // expected choice, relative; empty: none
    };
    // The private copy libmysql2.so wins over libmysql.so, even when the copy is in the DLL folder
    // and the client is in the current one.
    const std::vector<Case> cases{
        {"private copy before the client", {"libmysql.so", "libmysql2.so"}, "libmysql2.so"},
        {"client alone", {"libmysql.so"}, "libmysql.so"},
        {"private copy in the dll folder before the client here",
         {"libmysql.so", "dll/libmysql2.so"},
         "dll/libmysql2.so"},
        {"client in the dll folder", {"dll/libmysql.so"}, "dll/libmysql.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so files from an earlier case cannot be chosen.
        ScratchFolder here(true);
        // Written in every case so setUp succeeds and the local library has a file to point at.
        here.write("libfbclient.so");
        for (const std::string& file : c.files)
            here.write(file);

        scripts::ScriptConnections connections;
        // The DLL folder is passed with its trailing separator. In the first two cases it does not
        // exist at all.
        EXPECT_TRUE(connections.setUp(here.file("dll") + "/"));

        // Checked first because std::filesystem::equivalent throws when a path does not exist,
        // which would abort the whole loop.
        ASSERT_FALSE(connections.local.clientLibrary().empty());
        EXPECT_TRUE(std::filesystem::equivalent(connections.local.clientLibrary(),
                                                here.file("libfbclient.so")));
        ASSERT_FALSE(connections.remote.clientLibrary().empty());
        EXPECT_TRUE(
            std::filesystem::equivalent(connections.remote.clientLibrary(), here.file(c.mysql)));
    }
}

TEST_F(TaguardeTest, PanelShowsTheWaitNotice) {
    scripts::ScriptConnections connections;
    // Built with no parent; only the constructor runs, nothing is shown.
    Taguarde window(nullptr, connections);
    // The panel only shows: making it asks no server and looks for no library.
    EXPECT_TRUE(server.requests().empty());
    // The user entry is still empty, which shows that setUp never ran.
    EXPECT_EQ(connections.remote.params().at(1), "User_Name=");
    EXPECT_EQ(window.size(), QSize(183, 90));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Aviso"));
    EXPECT_EQ(window.AGUARDE->text(), QStringLiteral("Aguarde..."));
    EXPECT_TRUE(window.AGUARDE->font().bold());
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Verificando Scripts"));
    // The progress bar starts at its minimum of 1, not 0.
    EXPECT_EQ(window.pb1->minimum(), 1);
    EXPECT_EQ(window.pb1->value(), 1);
}

// Counts the timer's ticks in place of the script application.
class CountingTaguarde : public Taguarde {
  public:
    using Taguarde::Taguarde;
    int ticks = 0;

  protected:
    // Replaces the script run, so showing the window only counts ticks.
    void Timer1Timer() override { ++ticks; }
};

TEST_F(TaguardeTest, ShowingStartsTheScriptRunOnce) {
    scripts::ScriptConnections connections;
    CountingTaguarde window(nullptr, connections);
    // The timer is set up but idle until the window is shown.
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_EQ(window.Timer1->interval(), 100);

    window.show();
    EXPECT_TRUE(window.Timer1->isActive());
    // Waits up to 2 s for the first 100 ms tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.ticks > 0; }, 2000));
    // 300 ms is three more intervals: a timer that kept running would have ticked again.
    QTest::qWait(300);
    EXPECT_EQ(window.ticks, 1);
    // The timer stopped itself after its first tick; the test never stops it.
    EXPECT_FALSE(window.Timer1->isActive());
}

} // namespace
