// The FTP session against a real pyftpdlib server on loopback, one server per test.
#include "net/FtpClient.h"
#include "net/FtpListingLines.h"

#include "ClosedPort.h"
#include "FtpTestServer.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

namespace {

using net::FtpClient;
using net::FtpError;
using net::FtpStatus;
using Clock = std::chrono::steady_clock;

const char* const kPassword = "s3cr et!";

// The fixed seed 42 gives the same content on every run, so a failure reproduces. Each byte is the
// low 8 bits of one draw, so any of the 256 byte values can appear, including zero and line-end
// bytes that a text-mode transfer would change.
std::string randomBytes(std::size_t size) {
    std::mt19937 gen(42);
    std::string data(size, '\0');
    for (auto& c : data)
        c = static_cast<char>(gen() & 0xFF);
    return data;
}

// Matches whole lines only, so it needs the exact command text as the server recorded it.
bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// The size check comes first, so compare is never given a start beyond the line, as for line "a"
// against end " b.txt".
bool anyEndsWith(const std::vector<std::string>& lines, const std::string& end) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= end.size() &&
               line.compare(line.size() - end.size(), end.size(), end) == 0;
    });
}

// Sorted so the result can be compared with an expected vector whatever order the directory gives.
// A temporary file left by a failed fetch shows up here as an extra name.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What the client reported through its events.
struct Recorder {
    // Every status in the order fired; the text is ignored. Tests clear it after Connect to look
    // at one operation alone.
    std::vector<FtpStatus> statuses;
    int workBegins = 0;
    // Byte counts as reported; tests check that they keep growing and end at the file size.
    std::vector<std::int64_t> work;
    std::vector<net::WorkMode> workEnds;
    // Times of the idle calls; the gaps between them show whether the client kept calling back
    // while it waited.
    std::vector<Clock::time_point> idles;

    // Replaces whatever handlers the client had. The lambdas capture this, so the Recorder must
    // stay alive as long as the client can fire events.
    void attach(FtpClient& client) {
        client.events.status = [this](FtpStatus s, const std::string&) { statuses.push_back(s); };
        client.events.workBegin = [this] { ++workBegins; };
        client.events.work = [this](std::int64_t n) { work.push_back(n); };
        client.events.workEnd = [this](net::WorkMode m) { workEnds.push_back(m); };
        client.events.idle = [this] { idles.push_back(Clock::now()); };
    }
};

class FtpClientTest : public ::testing::Test {
  protected:
    // The server is built here over the remote folder, so a test must write its remote files
    // before calling this. A test that skips start, as with the closed port, has no recorder
    // attached.
    void start(const FtpServerOptions& options = {}) {
        server = std::make_unique<FtpTestServer>(remote.path(), kPassword, options);
        client.Host = "127.0.0.1";
        client.Port = server->port();
        client.Username = "remsup";
        client.Password = kPassword;
        recorder.attach(client);
    }

    // remote is the folder the server serves; local receives the fetched files.
    ScratchFolder remote;
    ScratchFolder local;
    std::unique_ptr<FtpTestServer> server;
    FtpClient client;
    Recorder recorder;
};

// The parameter is true for passive mode and false for active mode.
class FtpClientModeTest : public FtpClientTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FtpClientModeTest, ConnectsAndListsRawLines) {
    remote.write("b.txt", "hello");
    remote.write("sub/inner.txt", "x");
    start();
    client.Passive = GetParam();

    client.Connect();
    EXPECT_TRUE(client.Connected());
    const auto lines = client.List();

    // Four lines: the two dot entries, b.txt and sub. inner.txt is inside sub, so it is not
    // listed.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].front(), 'd');
    // Wrapping one line in a vector reuses anyEndsWith as a plain suffix test.
    EXPECT_TRUE(anyEndsWith({lines[0]}, " ."));
    EXPECT_TRUE(anyEndsWith({lines[1]}, " .."));
    EXPECT_TRUE(anyEndsWith({lines[2]}, " b.txt"));
    EXPECT_TRUE(anyEndsWith({lines[3]}, " sub"));
    for (const auto& line : lines) {
        // The owner and group columns carry the login name, so the lines come back raw and
        // unparsed.
        EXPECT_NE(line.find(" remsup   remsup "), std::string::npos) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    const auto commands = server->commands();
    EXPECT_TRUE(contains(commands, "LIST"));
    // The client asks for the plain LIST format and never for the machine listing.
    EXPECT_FALSE(anyEndsWith(commands, "MLSD"));
    const bool sawActive = std::any_of(commands.begin(), commands.end(), [](const auto& c) {
        return c.rfind("EPRT ", 0) == 0 || c.rfind("PORT ", 0) == 0;
    });
    // Active mode must have sent PORT or EPRT before the data connection, and passive mode
    // neither.
    EXPECT_EQ(sawActive, !GetParam());
    const std::vector<FtpStatus> opening{FtpStatus::Resolving, FtpStatus::Connecting,
                                         FtpStatus::Connected};
    ASSERT_GE(recorder.statuses.size(), 3u);
    // Only the first three statuses are checked; what follows the login is left open.
    EXPECT_TRUE(std::equal(opening.begin(), opening.end(), recorder.statuses.begin()));
}

INSTANTIATE_TEST_SUITE_P(PassiveAndActive, FtpClientModeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_F(FtpClientTest, ListingWithoutDotEntriesStartsWithTheFirstFile) {
    remote.write("a.txt", "1");
    // With dots set to false the server omits the . and .. entries, so the lone file comes first.
    start({.dots = false, .cutAfter = 0});
    client.Connect();
    const auto lines = client.List();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(anyEndsWith(lines, " a.txt"));
}

TEST_F(FtpClientTest, WrongPasswordFailsWithTheServersText) {
    start();
    client.Password = "wrong";
    try {
        client.Connect();
        FAIL() << "login with a wrong password succeeded";
    } catch (const FtpError& e) {
        // 530 is the FTP reply code for a refused login, and the server's reply must reach the
        // message.
        EXPECT_NE(std::string(e.what()).find("530"), std::string::npos) << e.what();
    }
    // A failed login must not leave the client marked as connected.
    EXPECT_FALSE(client.Connected());
}

TEST_F(FtpClientTest, ClosedPortFailsToConnect) {
    client.Host = "127.0.0.1";
    // No server is started here, so nothing is recorded and nothing answers on the port.
    client.Port = closedLoopbackPort();
    client.Username = "remsup";
    client.Password = kPassword;
    try {
        client.Connect();
        FAIL() << "connected to a closed port";
    } catch (const FtpError& e) {
        EXPECT_STRNE(e.what(), "");
    }
    EXPECT_FALSE(client.Connected());
}

TEST_F(FtpClientTest, FolderChangesFollowTheServer) {
    remote.write("top.txt", "top");
    remote.write("sub/inner file.txt", "inner");
    remote.write("my folder/deep/x.bin", "12345678");
    start();
    client.Connect();

    // A missing folder and a plain file are both refused.
    EXPECT_THROW(client.ChangeDir("missing"), FtpError);
    EXPECT_THROW(client.ChangeDir("top.txt"), FtpError);
    // After both refusals the listing is still the top folder, so a refused change does not move
    // the session.
    EXPECT_TRUE(anyEndsWith(client.List(), " top.txt")) << "a refused change moved the folder";

    client.ChangeDir("sub");
    EXPECT_TRUE(anyEndsWith(client.List(), " inner file.txt"));
    // Names with spaces are sent as they are.
    EXPECT_EQ(client.Size("inner file.txt"), 5);
    client.ChangeDirUp();
    EXPECT_TRUE(anyEndsWith(client.List(), " top.txt"));

    client.ChangeDir("my folder");
    client.ChangeDir("deep");
    EXPECT_EQ(client.Size("x.bin"), 8);
    client.Get("x.bin", local.file("x.bin"));
    EXPECT_EQ(local.read("x.bin"), "12345678");
    client.ChangeDirUp();
    client.ChangeDirUp();
    // Two ups from deep lead back to the top, where top.txt holds 3 bytes.
    EXPECT_EQ(client.Size("top.txt"), 3);
    EXPECT_TRUE(contains(server->commands(), "CWD my folder"));
}

TEST_F(FtpClientTest, SizeIsMinusOneWhenTheServerGivesNone) {
    remote.write("b.txt", "hello");
    start();
    // Before Connect, Size gives -1 instead of throwing.
    EXPECT_EQ(client.Size("b.txt"), -1) << "not connected yet";
    client.Connect();
    EXPECT_EQ(client.Size("b.txt"), 5);
    EXPECT_EQ(client.Size("missing.txt"), -1);
    // The failed SIZE just before must not spoil the next command.
    EXPECT_EQ(client.Size("b.txt"), 5) << "a failed SIZE broke the session";
}

TEST_F(FtpClientTest, GetReplacesTheFileAndReportsProgress) {
    // 3 * 1024 * 1024 + 17 = 3145745 bytes. That is no multiple of a power-of-two buffer, so the
    // last read is a short one.
    const std::string content = randomBytes(3 * 1024 * 1024 + 17);
    remote.write("big file.bin", content);
    // The old 3-byte file must be replaced whole, not appended to or left with stale bytes.
    local.write("big file.bin", "old");
    start();
    client.Connect();
    client.TypeBinary();
    // Cleared so only the statuses of Get are compared.
    recorder.statuses.clear();

    client.Get("big file.bin", local.file("big file.bin"));

    EXPECT_EQ(local.read("big file.bin"), content);
    // Only the target remains, with no temporary file next to it.
    EXPECT_EQ(namesIn(local.path()), std::vector<std::string>{"big file.bin"});
    EXPECT_EQ(recorder.workBegins, 1);
    ASSERT_FALSE(recorder.work.empty());
    // With less_equal as the comparator, is_sorted fails when a later count is less than or equal
    // to the one before it. So the counts must strictly grow: 10 then 10 fails.
    EXPECT_TRUE(std::is_sorted(recorder.work.begin(), recorder.work.end(), std::less_equal<>()))
        << "counts must grow";
    EXPECT_EQ(recorder.work.back(), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(recorder.workEnds, std::vector<net::WorkMode>{net::WorkMode::Read});
    EXPECT_EQ(recorder.statuses,
              (std::vector<FtpStatus>{FtpStatus::Transferring, FtpStatus::Ready}));
    const auto commands = server->commands();
    const auto type = std::find(commands.begin(), commands.end(), "TYPE I");
    const auto retr = std::find(commands.begin(), commands.end(), "RETR big file.bin");
    // Checking retr against end makes sure RETR was sent at all. The order test alone would pass
    // with retr at end, and with type at end it fails.
    EXPECT_TRUE(type < retr && retr != commands.end());
}

TEST_F(FtpClientTest, BrokenTransferLeavesTheOldFile) {
    remote.write("cut-app.exe", randomBytes(200000));
    remote.write("next.txt", "next");
    local.write("cut-app.exe", "old program");
    // With cutAfter 50000 the server breaks off the 200000-byte transfer of the cut- file.
    // next.txt is still fetched whole.
    start({.dots = true, .cutAfter = 50000});
    client.Connect();

    EXPECT_THROW(client.Get("cut-app.exe", local.file("cut-app.exe")), FtpError);
    // The old content survives, so the target is replaced only after a complete transfer.
    EXPECT_EQ(local.read("cut-app.exe"), "old program");
    EXPECT_EQ(namesIn(local.path()), std::vector<std::string>{"cut-app.exe"});
    EXPECT_TRUE(contains(server->commands(), "CUT"));
    // The server dropped the session; a new login at once found it still there, so the session
    // is not lost and carries on with the next file.
    EXPECT_FALSE(client.Lost());
    const std::vector<std::string> commands = server->commands();
    // Two CONNECT entries: the first login and the one made right after the drop.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "CONNECT"), 2);

    // The next fetch runs on the rebuilt session without a new Connect.
    client.Get("next.txt", local.file("next.txt"));
    EXPECT_EQ(local.read("next.txt"), "next");
    EXPECT_TRUE(client.Connected());
}

// The size asked just before a fetch is not asked again, and still guards the byte count.
TEST_F(FtpClientTest, SizeAskedBeforeTheFetchServesIt) {
    remote.write("app.exe", randomBytes(30000));
    remote.write("cut-lib.dll", randomBytes(200000));
    local.write("cut-lib.dll", "old library");
    start({.dots = true, .cutAfter = 50000});
    client.Connect();

    EXPECT_EQ(client.Size("app.exe"), 30000);
    client.Get("app.exe", local.file("app.exe"));
    EXPECT_EQ(local.read("app.exe").size(), 30000u);
    // Counts every recorded command that contains the text, so a SIZE sent again in any form would
    // show.
    const auto sizes = [&] {
        const auto lines = server->commands();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("SIZE app.exe") != std::string::npos;
        });
    };
    // One SIZE only: Get used the size asked just before instead of asking again.
    EXPECT_EQ(sizes(), 1);

    // The 200000 asked here is remembered. The transfer cut at 50000 falls short of it, so Get
    // throws and the old library stays.
    EXPECT_EQ(client.Size("cut-lib.dll"), 200000);
    EXPECT_THROW(client.Get("cut-lib.dll", local.file("cut-lib.dll")), FtpError);
    EXPECT_EQ(local.read("cut-lib.dll"), "old library");
}

TEST_F(FtpClientTest, FailedGetsLeaveNothingBehind) {
    remote.write("b.txt", "hello");
    // A folder named b.txt stands where the fetched file would go, so it cannot be written.
    local.write("b.txt/keep.txt", "keep"); // a folder where the file should go
    start();
    client.Connect();

    EXPECT_THROW(client.Get("b.txt", local.file("b.txt")), FtpError);
    // The refused fetch must not remove or change the folder in the way.
    EXPECT_EQ(local.read("b.txt/keep.txt"), "keep");
    EXPECT_THROW(client.Get("missing.txt", local.file("missing.txt")), FtpError);
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_THROW(client.Get("b.txt", local.file("no such folder/b.txt")), FtpError);
    // Only the b.txt folder remains; the two other failures created nothing.
    EXPECT_EQ(namesIn(local.path()), std::vector<std::string>{"b.txt"});
}

TEST_F(FtpClientTest, StalledDataConnectionFailsAfterTheNoDataTime) {
    // The server stalls the data connection for this stall- file, so no byte arrives.
    remote.write("stall-x.bin", randomBytes(1000));
    start();
    client.NoDataTimeoutSeconds = 2;
    client.Connect();
    // Drops the idle calls made while connecting, so only the wait is measured.
    recorder.idles.clear();

    const auto begin = Clock::now();
    EXPECT_THROW(client.Get("stall-x.bin", local.file("stall-x.bin")), FtpError);
    const auto took = Clock::now() - begin;

    // 1500 ms sits below the 2 s limit to allow for timer granularity.
    EXPECT_GE(took, std::chrono::milliseconds(1500));
    // The 2 s limit, with room for a loaded machine.
    EXPECT_LT(took, std::chrono::seconds(22));
    EXPECT_TRUE(namesIn(local.path()).empty());
    // At least 10 calls over about 2 s of waiting, so the client keeps calling back during the
    // wait.
    ASSERT_GE(recorder.idles.size(), 10u) << "the window would not paint while waiting";
    auto longest = Clock::duration::zero();
    // The longest gap between two following idle calls.
    for (std::size_t i = 1; i < recorder.idles.size(); ++i)
        longest = std::max(longest, recorder.idles[i] - recorder.idles[i - 1]);
    // Slices of 100 ms; a gap of seconds would be a frozen window.
    EXPECT_LT(longest, std::chrono::milliseconds(2000));
}

TEST_F(FtpClientTest, DisconnectSendsQuit) {
    start();
    client.Disconnect(); // harmless before any connection
    // Disconnecting before any connection fires no status at all.
    EXPECT_TRUE(recorder.statuses.empty());
    client.Connect();
    client.Disconnect();

    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(recorder.statuses.back(), FtpStatus::Disconnected);
    // Disconnecting and then Disconnected must be the last two statuses.
    EXPECT_EQ(recorder.statuses[recorder.statuses.size() - 2], FtpStatus::Disconnecting);
    const auto commands = server->commands();
    EXPECT_TRUE(contains(commands, "QUIT"));
    // Once disconnected, List throws and does not reconnect.
    EXPECT_THROW(client.List(), FtpError);
}

TEST(FtpListingLines, SplitsOnLineFeedsAndDropsCarriageReturns) {
    using net::splitListingLines;
    // CRLF and a bare LF both end a line; a last line with no terminator is kept.
    EXPECT_EQ(splitListingLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
    // An empty line in the middle is kept, while a final terminator adds no empty line after it.
    EXPECT_EQ(splitListingLines("a b\r\n\r\nc\r\n"), (std::vector<std::string>{"a b", "", "c"}));
    // Empty input gives no lines, not one empty line.
    EXPECT_TRUE(splitListingLines("").empty());
}

} // namespace
