// The FTP session against servers that misbehave as servers in the field do: one that hangs,
// one that refuses SIZE, one that never answers QUIT, and listed names that are unsafe or
// unusual. The scripted server records every command it received.
#include "net/FtpClient.h"

#include "FtpTestServer.h"
#include "ScratchFolder.h"
#include "ServerCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using net::FtpClient;
using net::FtpError;
using Clock = std::chrono::steady_clock;

const char* const kPassword = "senha";

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

class FtpClientField : public ::testing::Test {
  protected:
    void start(const FtpServerOptions& options) {
        server = std::make_unique<FtpTestServer>(remote.path(), kPassword, options);
        client.Host = "127.0.0.1";
        client.Port = server->port();
        client.Username = "remsup";
        client.Password = kPassword;
        client.events.idle = [this] { idles.push_back(Clock::now()); };
    }
    Clock::duration longestIdleGap() const {
        auto longest = Clock::duration::zero();
        for (std::size_t i = 1; i < idles.size(); ++i)
            longest = std::max(longest, idles[i] - idles[i - 1]);
        return longest;
    }

    ScratchFolder remote;
    ScratchFolder local;
    std::unique_ptr<FtpTestServer> server;
    FtpClient client;
    std::vector<Clock::time_point> idles;
};

// After one no-data time-out the connection counts as lost: nothing more is sent and nothing
// more is waited for, until the next Connect.
TEST_F(FtpClientField, TimedOutConnectionIsLostAndEveryLaterCallFailsAtOnce) {
    remote.write("a.bin", "aaaa");
    remote.write("b.bin", "bbbb");
    remote.write("c.bin", "cccc");
    start({.hangOn = "RETR b.bin"});
    client.NoDataTimeoutSeconds = 2;
    client.Connect();
    client.Get("a.bin", local.file("a.bin"));

    const auto stalled = Clock::now();
    EXPECT_THROW(client.Get("b.bin", local.file("b.bin")), FtpError);
    // The 2 s limit, with room for a loaded machine; without it the call would wait for good.
    EXPECT_LT(seconds(Clock::now() - stalled), 22.0);
    EXPECT_TRUE(client.Lost());

    // A later call that waited on the hung server would now wait 60 s.
    client.NoDataTimeoutSeconds = 60;
    const auto after = Clock::now();
    EXPECT_EQ(client.Size("c.bin"), -1);
    EXPECT_THROW(client.Get("c.bin", local.file("c.bin")), net::FtpConnectionLost);
    EXPECT_THROW(client.ChangeDir("sub"), net::FtpConnectionLost);
    EXPECT_THROW(client.List(), net::FtpConnectionLost);
    client.Disconnect();
    EXPECT_LT(seconds(Clock::now() - after), 30.0) << "later calls waited on the hung server";

    const auto commands = server->commands();
    EXPECT_EQ(countStarting(commands, "CONNECT"), 1) << "a lost connection was opened again";
    EXPECT_FALSE(anyContains(commands, "c.bin"));
    EXPECT_EQ(namesIn(local.path()), std::vector<std::string>{"a.bin"});
}

// A server that refuses SIZE still serves RETR: the fetch never depends on SIZE.
TEST_F(FtpClientField, FetchWorksWhenTheServerRefusesSize) {
    remote.write("prog.exe", std::string(70000, 'p'));
    local.write("prog.exe", "old");
    start({.refuseSize = true});
    client.Connect();

    EXPECT_EQ(client.Size("prog.exe"), -1);
    client.Get("prog.exe", local.file("prog.exe"));
    EXPECT_EQ(local.read("prog.exe"), std::string(70000, 'p'));

    const auto commands = server->commands();
    EXPECT_TRUE(contains(commands, "RETR prog.exe"));
    EXPECT_EQ(countStarting(commands, "SIZE"), 1) << "SIZE asked again before the fetch";
    EXPECT_EQ(countStarting(commands, "REST"), 0);
}

// QUIT gets a few seconds; the window paints meanwhile.
TEST_F(FtpClientField, DisconnectFromAServerThatIgnoresQuitIsShortAndPaints) {
    start({.ignoreQuit = true});
    client.NoDataTimeoutSeconds = 30;
    client.Connect();
    idles.clear();

    const auto begin = Clock::now();
    client.Disconnect();
    const double took = seconds(Clock::now() - begin);

    // The 3 s QUIT wait, with room for a loaded machine, far below the 30 s no-data limit.
    EXPECT_LT(took, 20.0);
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(contains(server->commands(), "QUIT"));
    ASSERT_GE(idles.size(), 5u) << "the window would not paint during the QUIT wait";
    // Slices of 100 ms; a gap of seconds would be a frozen window.
    EXPECT_LT(longestIdleGap(), std::chrono::milliseconds(2000));
}

// Unsafe names are refused before any command names them; everything else reaches the server as
// one path element, exactly as listed.
TEST_F(FtpClientField, UnsafeNamesNeverReachTheServer) {
    remote.write("evil", "evil");
    remote.write("sub/x", "x");
    start({.refuseSize = false});
    client.Connect();
    client.ChangeDir("sub");

    const std::vector<std::string> unsafe{
        "../evil",        "..\\evil",  "a/b", std::string("x\0.bin", 6),
        "line\r\nDELE x", "tab\tname", "..",  "."};
    for (const std::string& name : unsafe) {
        EXPECT_EQ(client.Size(name), -1) << name;
        EXPECT_THROW(client.Get(name, local.file("target")), FtpError) << name;
    }
    EXPECT_THROW(client.ChangeDir("../sub"), FtpError);
    const auto commands = server->commands();
    EXPECT_FALSE(anyContains(commands, "evil"));
    EXPECT_FALSE(contains(commands, "CWD .."));
    EXPECT_FALSE(anyContains(commands, "DELE"));
    EXPECT_EQ(countStarting(commands, "SIZE"), 0);
    EXPECT_EQ(countStarting(commands, "RETR"), 0);
    EXPECT_TRUE(namesIn(local.path()).empty());
}

TEST_F(FtpClientField, UnusualNamesArriveAsListed) {
    std::vector<std::string> names{"100%.txt", "a#b.txt", "sp ace.txt", "%2F.txt", "semi;type=a"};
#ifndef _WIN32
    // No Windows file carries a '?'; and a Windows test program writes the server's files
    // through the ANSI code page, so a UTF-8 name would reach the server's disk re-encoded.
    names.insert(names.end(), {"q?.txt", "ação.dll"});
#endif
    for (const auto& name : names)
        remote.write(name, "conteudo " + name);
    start({.refuseSize = false});
    client.Connect();
    for (const auto& name : names) {
        EXPECT_EQ(client.Size(name), static_cast<std::int64_t>(9 + name.size())) << name;
        client.Get(name, local.file(name));
        EXPECT_EQ(local.read(name), "conteudo " + name);
    }
    const auto commands = server->commands();
    for (const auto& name : names)
        EXPECT_TRUE(contains(commands, "RETR " + name)) << name;
}

// A name cut at a NUL byte must not reach the file system as the name before it.
TEST_F(FtpClientField, NameWithNulNeverTouchesTheFileBeforeIt) {
    remote.write("Sys_info.INI", "do servidor");
    local.write("Sys_info.INI", "da instalacao");
    start({.refuseSize = false});
    client.Connect();
    const std::string name("Sys_info.INI\0.novo", 18);

    EXPECT_THROW(client.Get(name, local.path() + "/" + name), FtpError);
    EXPECT_THROW(client.Get("Sys_info.INI", local.path() + "/" + name), FtpError);
    EXPECT_EQ(local.read("Sys_info.INI"), "da instalacao");
    EXPECT_EQ(namesIn(local.path()), std::vector<std::string>{"Sys_info.INI"});
}

// The server's own words reach the message, with the name concerned.
TEST_F(FtpClientField, MessagesCarryTheServersReplyAndTheName) {
    start({.refuseSize = false});
    client.Password = "errada";
    try {
        client.Connect();
        FAIL() << "a wrong password logged in";
    } catch (const FtpError& e) {
        EXPECT_NE(std::string(e.what()).find("530"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Authentication failed"), std::string::npos)
            << e.what();
    }
    client.Password = kPassword;
    client.Connect();
    try {
        client.Get("falta.exe", local.file("falta.exe"));
        FAIL() << "a missing file was fetched";
    } catch (const FtpError& e) {
        EXPECT_NE(std::string(e.what()).find("falta.exe"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("550"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
}

#ifndef _WIN32 // the killed run is a forked copy of the test program
// A run killed in the middle of a fetch leaves its temporary file; the next fetch of the same
// target reuses or removes it, so nothing is left behind.
TEST_F(FtpClientField, TemporaryFileOfAKilledRunDoesNotOutliveTheNextFetch) {
    remote.write("stall-app.exe", "never sent");
    remote.write("app.exe", "novo");
    start({.refuseSize = false});

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FtpClient killed;
        killed.Host = "127.0.0.1";
        killed.Port = server->port();
        killed.Username = "remsup";
        killed.Password = kPassword;
        try {
            killed.Connect();
            killed.Get("stall-app.exe", local.file("app.exe"));
        } catch (...) {
        }
        _exit(0);
    }
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (namesIn(local.path()).empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(namesIn(local.path()).size(), 1u) << "the killed fetch left no temporary file";

    client.Connect();
    client.Get("app.exe", local.file("app.exe"));
    EXPECT_EQ(local.read("app.exe"), "novo");
    EXPECT_EQ(namesIn(local.path()), std::vector<std::string>{"app.exe"});
}
#endif

} // namespace

// A server that ends (crashes, is switched off) mid-session: the broken connection cannot be made
// again, so the session is lost at once, whichever call met it, and later calls fail at once.
TEST_F(FtpClientField, AServerThatEndsLosesTheSessionAtOnce) {
    struct Case {
        const char* what;
        const char* dieOn;
        std::function<void(net::FtpClient&)> call;
    };
    remote.write("a.bin", "aaaa");
    remote.write("sub/b.bin", "bbbb");
    ScratchFolder into;
    const Case cases[] = {
        {"a fetch", "RETR", [&](net::FtpClient& c) { c.Get("a.bin", into.file("a.bin")); }},
        {"a folder change", "CWD sub", [](net::FtpClient& c) { c.ChangeDir("sub"); }},
        {"a listing", "LIST", [](net::FtpClient& c) { c.List(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start({.dieOn = c.dieOn});
        client.Connect();
        EXPECT_THROW(c.call(client), net::FtpConnectionLost);
        EXPECT_TRUE(client.Lost());
        EXPECT_EQ(client.Loss(), net::FtpLoss::Unreachable);
        EXPECT_NE(client.LossText().find("Connection to the FTP server lost"), std::string::npos)
            << client.LossText();
        const auto after = Clock::now();
        EXPECT_EQ(client.Size("a.bin"), -1);
        EXPECT_THROW(client.List(), net::FtpConnectionLost);
        client.Disconnect();
        // Far below the 120 s no-data limit a call that waited on the server would take.
        EXPECT_LT(seconds(Clock::now() - after), 30.0);
    }
}

// A listing over 64 MiB is refused and the session lost: a server that sends that much is not one
// to go on with.
TEST_F(FtpClientField, AListingOver64MiBLosesTheSession) {
    std::string huge;
    const std::string line = "-rw-r--r-- 1 remsup remsup 6 Mar 05  2021 " + std::string(80, 'x');
    while (huge.size() <= net::kMaxListingBytes + (2u << 20)) {
        huge += line + "\r\n";
    }
    remote.write("sub/a.bin", "aaaa");
    start({.listings = {{"sub", remote.write("listing", huge)}}});
    huge = {};
    client.Connect();
    client.ChangeDir("sub");
    try {
        client.List();
        ADD_FAILURE() << "the listing was taken";
    } catch (const net::FtpConnectionLost& error) {
        EXPECT_STREQ(error.what(), "Listing larger than 64 MiB refused.");
    }
    EXPECT_EQ(client.Loss(), net::FtpLoss::ListingTooLarge);
    EXPECT_THROW(client.ChangeDirUp(), net::FtpConnectionLost);
}
