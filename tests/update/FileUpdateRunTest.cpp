// The file run against a real FTP server and real files, through a recording UI: no window and no
// script server.
#include "FtpTestServer.h"
#include "RecordingFileUpdateUi.h"
#include "ScratchFolder.h"
#include "ServerCommands.h"

#include "net/FtpClient.h"
#include "platform/FileTimes.h"
#include "platform/Platform.h"
#include "platform/ProcessByName.h"
#include "update/FetchWithRetries.h"
#include "update/FileUpdateRun.h"
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using update::FileState;
using update::FileUpdateOutcome;
using update::RemoteFolder;

namespace {

double dateTime(int year, int month, int day, int hour, int minute, int second) {
    return *util::encodeDateTime(year, month, day, hour, minute, second);
}

constexpr double oneSecond = 1.0 / 86400;

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// Whether `done` holds within `milliseconds` (the SAT programs test, which runs on POSIX only).
[[maybe_unused]] bool waitFor(const std::function<bool()>& done, int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class FileUpdateRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The installation: the start folder is its root, the DLL folder beneath it.
        start.write("Sys_info.INI", "BANCO DE DADOSLOJA1\r\nlinha 2\r\nlinha 3\r\n" +
                                        start.file("Arquivos_Dlls") + "/\r\n");
        remoteFile("fiscal/prog.exe", "programa novo", dateTime(2021, 3, 5, 10, 20, 30));
        remoteFile("fiscal/leiame.txt", "leia", recent);
        remoteFile("fiscal/Arquivos_dlls/lib1.dll", "biblioteca", dateTime(2020, 1, 2, 3, 4, 6));
        remoteFile("fiscal/NFe/nfe.xml", "<nfe/>", dateTime(2019, 7, 8, 9, 10, 12));
    }

    void remoteFile(const std::string& name, const std::string& content, double modified) const {
        const std::string path = remote.write(name, content);
        ASSERT_TRUE(platform::setFileModifiedTime(path, modified));
    }

    // atualiza.cfg naming the test's FTP server.
    void atualizaCfg(int ftpPort, const std::string& line3 = "TRUE",
                     const std::string& line4 = "") const {
        start.write("atualiza.cfg", "127.0.0.1\r\n" + std::to_string(ftpPort) + "\r\n" + line3 +
                                        "\r\n" + line4 + "\r\n");
    }

    update::FileUpdateResult run() {
        update::FileUpdateRun fileRun(ui, ftp, launcher, [this](bool second) {
            askedSecond.push_back(second);
            return second ? ftpPassword2 : ftpPassword;
        });
        return fileRun.run();
    }

    static long fetches(const FtpTestServer& server) {
        return countStarting(server.commands(), "RETR ");
    }

    std::string currentFolder() const { return fs::canonical(fs::current_path()).string(); }
    std::string startFolder() const { return fs::canonical(start.path()).string(); }

    const std::string ftpPassword = "segredo1";
    const std::string ftpPassword2 = "segredo2";
    // Three days ago at 10:42:10: listed with its time of day instead of a year.
    const double recent = util::dateOf(util::now()) - 3 + (10 * 3600 + 42 * 60 + 10) * oneSecond;

    ScratchFolder remote;
    ScratchFolder start{true};
    RecordingFileUpdateUi ui;
    net::FtpClient ftp;
    std::string launcher;
    std::vector<bool> askedSecond;
};

TEST_F(FileUpdateRunTest, FirstRunFetchesEverythingTheNextOnlyWhatChanged) {
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());

    update::FileUpdateResult result = run();
    EXPECT_EQ(result.outcome, FileUpdateOutcome::Success) << result.detail;
    EXPECT_EQ(ui.outcome, FileUpdateOutcome::Success);
    EXPECT_TRUE(ui.notices.empty()) << ui.notices.front();
    EXPECT_EQ(ui.scriptRuns, 1);
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(currentFolder(), startFolder());
    EXPECT_EQ(fetches(server), 4);
    EXPECT_TRUE(ui.waits.empty()) << "no SAT program ran, none was waited for";

    // Each remote folder into its own local folder; the missing subfolders were made.
    EXPECT_EQ(start.read("prog.exe"), "programa novo");
    EXPECT_EQ(start.read("leiame.txt"), "leia");
    EXPECT_EQ(start.read("Arquivos_Dlls/lib1.dll"), "biblioteca");
    EXPECT_EQ(start.read("NFe/nfe.xml"), "<nfe/>");

    // Stamped with the listed time: a year alone means 00:00, and a listing that begins with "."
    // and ".." is taken three hours earlier.
    EXPECT_NEAR(*platform::fileModifiedTime(start.file("prog.exe")), dateTime(2021, 3, 4, 21, 0, 0),
                oneSecond);
    EXPECT_NEAR(*platform::fileModifiedTime(start.file("leiame.txt")),
                util::dateOf(recent) + (7 * 3600 + 42 * 60) * oneSecond, oneSecond);

    // Subfolder entries get a node but are never fetched; every node is up to date after the run,
    // and none shows the login.
    EXPECT_EQ(ui.states(RemoteFolder::Root), std::vector<FileState>(4, FileState::UpToDate));
    EXPECT_EQ(ui.state(RemoteFolder::Root, "NFe"), FileState::UpToDate);
    EXPECT_EQ(ui.states(RemoteFolder::Dlls), std::vector<FileState>{FileState::UpToDate});
    EXPECT_EQ(ui.states(RemoteFolder::Nfe), std::vector<FileState>{FileState::UpToDate});
    for (const auto& [folder, nodes] : ui.nodes) {
        for (const RecordingFileUpdateUi::Node& node : nodes) {
            EXPECT_EQ(node.line.find("remsup"), std::string::npos) << node.line;
            EXPECT_NE(node.line.find(" 0        0        "), std::string::npos) << node.line;
        }
    }
    // The whole listings, "." and ".." included, went up.
    EXPECT_EQ(ui.listings[RemoteFolder::Root], 6u);
    EXPECT_EQ(ui.listings[RemoteFolder::Dlls], 3u);
    EXPECT_EQ(ui.listings[RemoteFolder::Nfe], 3u);
    // The progress is given each entry's size as listed; a folder has none.
    std::vector<std::uint32_t> sizes = ui.sizes;
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::uint32_t>{4, 6, 10, 13, 4294967295u, 4294967295u}));
    EXPECT_NE(std::find(ui.files.begin(), ui.files.end(), "nfe.xml"), ui.files.end());

    // Nothing changed: nothing fetched.
    result = run();
    EXPECT_EQ(result.outcome, FileUpdateOutcome::Success);
    EXPECT_EQ(fetches(server), 4);
    EXPECT_EQ(ui.states(RemoteFolder::Root), std::vector<FileState>(4, FileState::UpToDate));
    EXPECT_EQ(ui.scriptRuns, 2);

    // One changed file is fetched alone, and its node said so before the fetch.
    remoteFile("fiscal/NFe/nfe.xml", "<nfe versao=\"2\"/>", dateTime(2022, 6, 1, 8, 0, 0));
    result = run();
    EXPECT_EQ(result.outcome, FileUpdateOutcome::Success);
    EXPECT_EQ(fetches(server), 5);
    const std::vector<std::string> commands = server.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "RETR nfe.xml"), commands.end());
    EXPECT_EQ(start.read("NFe/nfe.xml"), "<nfe versao=\"2\"/>");
    EXPECT_EQ(start.read("prog.exe"), "programa novo");
    EXPECT_TRUE(ui.notices.empty());
}

// What a power cut leaves of files that were not yet on the disk: the listed time on a file that
// is empty or short. The next run fetches them again, as it fetches a file whose time differs.
TEST_F(FileUpdateRunTest, AFileOfTheListedTimeButAnotherSizeIsFetchedAgain) {
    remoteFile("VezuZorudo/TarvEmpr.exe", "lancador novo", dateTime(2021, 3, 5, 10, 20, 30));
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    start.write("TarvEmpr.exe", "lancador velho");
    launcher = start.file("TarvEmpr.exe");
    ASSERT_EQ(run().outcome, FileUpdateOutcome::Success);
    long fetched = fetches(server);
    const std::vector<std::pair<std::string, std::string>> files{
        {"prog.exe", "programa novo"},
        {"Arquivos_Dlls/lib1.dll", "biblioteca"},
        {"TarvEmpr.exe", "lancador novo"}};
    for (const std::string damaged : {"", "prog", "programa novo e mais"}) {
        SCOPED_TRACE("local files hold \"" + damaged + "\"");
        for (const auto& [name, content] : files) {
            const std::optional<double> time = platform::fileModifiedTime(start.file(name));
            ASSERT_TRUE(time.has_value());
            start.write(name, damaged);
            ASSERT_TRUE(platform::setFileModifiedTime(start.file(name), *time));
        }
        EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
        EXPECT_EQ(fetches(server), fetched + 3);
        fetched = fetches(server);
        for (const auto& [name, content] : files) {
            EXPECT_EQ(start.read(name), content) << name;
        }
    }
    // Whole files of the listed time and size stay as they are.
    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
    EXPECT_EQ(fetches(server), fetched);
}

// Line 3 "false" gives active mode; a fourth line of spaces selects the second password.
TEST_F(FileUpdateRunTest, LoginFromAtualizaCfg) {
    struct Case {
        const char* line3;
        const char* line4;
        bool second;
        bool active;
    };
    for (const Case& c : {Case{"TRUE", "", false, false}, Case{"false", "   ", true, true}}) {
        SCOPED_TRACE(std::string(c.line3) + "/" + c.line4);
        askedSecond.clear();
        FtpTestServer server(remote.path(), c.second ? ftpPassword2 : ftpPassword);
        atualizaCfg(server.port(), c.line3, c.line4);

        EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
        EXPECT_EQ(askedSecond, std::vector<bool>{c.second});
        const std::vector<std::string> commands = server.commands();
        EXPECT_EQ(countStarting(commands, "PORT") + countStarting(commands, "EPRT") > 0, c.active);
        EXPECT_EQ(countStarting(commands, "PASV") + countStarting(commands, "EPSV") > 0, !c.active);
    }
}

// A file that cannot be replaced, a local folder that cannot be made, and a name that would leave
// its folder: each fails on its own, the rest is fetched, and the scripts do not run.
TEST_F(FileUpdateRunTest, FailuresAreToldAndTheOtherFilesStillFetched) {
    remoteFile("fiscal/..\\fora.txt", "fora", dateTime(2021, 3, 5, 10, 20, 30));
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    start.write("prog.exe/dentro.txt", "ocupado"); // a folder in the way
    start.write("NFe", "não é pasta");

    EXPECT_EQ(run().outcome, FileUpdateOutcome::WithErrors);
    EXPECT_EQ(ui.outcome, FileUpdateOutcome::WithErrors);
    EXPECT_EQ(ui.scriptRuns, 0);
    ASSERT_EQ(ui.notices.size(), 3u) << ::testing::PrintToString(ui.notices);
    EXPECT_TRUE(startsWith(ui.notices[0], "failed:prog.exe:")) << ui.notices[0];
    EXPECT_GT(ui.notices[0].size(), 30u) << "the library's text comes along";
    EXPECT_EQ(ui.notices[1], "refused:..\\fora.txt");
    EXPECT_EQ(ui.notices[2], "folder:" + start.file("NFe"));

    EXPECT_EQ(ui.state(RemoteFolder::Root, "prog.exe"), FileState::OutOfDate);
    EXPECT_EQ(ui.state(RemoteFolder::Root, "..\\fora.txt"), FileState::OutOfDate);
    EXPECT_EQ(ui.state(RemoteFolder::Root, "leiame.txt"), FileState::UpToDate);
    EXPECT_EQ(start.read("prog.exe/dentro.txt"), "ocupado");
    EXPECT_EQ(start.read("leiame.txt"), "leia");
    EXPECT_EQ(start.read("Arquivos_Dlls/lib1.dll"), "biblioteca");
    // Nothing from the NFe folder landed anywhere, and nothing outside the folder was written.
    EXPECT_EQ(start.read("NFe"), "não é pasta");
    EXPECT_TRUE(ui.states(RemoteFolder::Nfe).empty());
    EXPECT_FALSE(fs::exists(start.file("nfe.xml")));
    EXPECT_FALSE(fs::exists(start.file("Arquivos_Dlls/nfe.xml")));
    EXPECT_FALSE(fs::exists(fs::path(start.path()).parent_path() / "fora.txt"));
    EXPECT_EQ(currentFolder(), startFolder());
}

// The runs that end before their outcome is shown: the window decides what follows.
TEST_F(FileUpdateRunTest, LoginFailureAndRefusedFolderEndTheRunWithTheirText) {
    fs::remove_all(remote.file("fiscal/NFe"));
    FtpTestServer server(remote.path(), ftpPassword);
    FtpTestServer otherPassword(remote.path(), "outra senha");
    struct Case {
        const char* what;
        int port;
        FileUpdateOutcome outcome;
        const char* detail;
    };
    for (const Case& c :
         {Case{"wrong password", otherPassword.port(), FileUpdateOutcome::NotConnected, ""},
          Case{"nothing listens", 1, FileUpdateOutcome::NotConnected, ""},
          Case{"a folder refused", server.port(), FileUpdateOutcome::Refused, "NFe: "}}) {
        SCOPED_TRACE(c.what);
        atualizaCfg(c.port);
        const update::FileUpdateResult result = run();
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_FALSE(result.detail.empty());
        EXPECT_TRUE(startsWith(result.detail, c.detail)) << result.detail;
        EXPECT_FALSE(ui.outcome.has_value());
        EXPECT_EQ(ui.scriptRuns, 0);
        EXPECT_FALSE(ftp.Connected());
        EXPECT_EQ(currentFolder(), startFolder());
    }
    EXPECT_EQ(start.read("Arquivos_Dlls/lib1.dll"), "biblioteca");
}

// The script update that does not finish ends the run "com erros".
TEST_F(FileUpdateRunTest, ScriptsThatDoNotFinishEndTheRunWithErrors) {
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    ui.scriptsFinish = false;
    EXPECT_EQ(run().outcome, FileUpdateOutcome::WithErrors);
    EXPECT_EQ(ui.scriptRuns, 1);
    EXPECT_EQ(ui.outcome, FileUpdateOutcome::WithErrors);
}

TEST_F(FileUpdateRunTest, LauncherIsFetchedAndThePreviousOneKept) {
    remoteFile("VezuZorudo/TarvEmpr.exe", "lancador novo", dateTime(2021, 3, 5, 10, 20, 30));
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    start.write("TarvEmpr.exe", "lancador velho");
    launcher = start.file("TarvEmpr.exe");

    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
    EXPECT_EQ(ui.notices, (std::vector<std::string>{"launcher begins", "launcher ends"}));
    EXPECT_EQ(start.read("TarvEmpr.exe"), "lancador novo");
    EXPECT_EQ(start.read("TarvEmpr.old"), "lancador velho");
    EXPECT_EQ(ui.listings[RemoteFolder::Launcher], 3u);

    // A server without the launcher's folder: the step is skipped, which is no failure.
    fs::remove_all(remote.file("VezuZorudo"));
    ui.notices.clear();
    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
    EXPECT_EQ(ui.notices, (std::vector<std::string>{"launcher begins", "launcher ends"}));
    EXPECT_EQ(start.read("TarvEmpr.exe"), "lancador novo");
}

// A transfer the server cuts half-way leaves the installation's old file as it was, and the run
// goes on with the next file over a new connection.
TEST_F(FileUpdateRunTest, TransferCutByTheServerKeepsTheOldFile) {
    remoteFile("fiscal/cut-prog.exe", std::string(64 * 1024, 'n'),
               dateTime(2021, 3, 5, 10, 20, 30));
    start.write("cut-prog.exe", "programa antigo");
    FtpTestServer server(remote.path(), ftpPassword, {true, 4096});
    atualizaCfg(server.port());

    EXPECT_EQ(run().outcome, FileUpdateOutcome::WithErrors);
    EXPECT_EQ(ui.scriptRuns, 0);
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_TRUE(startsWith(ui.notices[0], "failed:cut-prog.exe:")) << ui.notices[0];
    EXPECT_EQ(ui.state(RemoteFolder::Root, "cut-prog.exe"), FileState::OutOfDate);
    EXPECT_EQ(start.read("cut-prog.exe"), "programa antigo");
    EXPECT_EQ(start.read("prog.exe"), "programa novo");
    EXPECT_EQ(start.read("NFe/nfe.xml"), "<nfe/>");
}

// A server lost mid-run, whichever step lost it, ends the run with one notice and the rest of the
// folder marked as not fetched.
TEST_F(FileUpdateRunTest, ALostServerEndsTheRunWithOneNotice) {
    for (int i = 0; i < 8; ++i) {
        remoteFile("fiscal/a" + std::to_string(i) + ".bin", "arquivo",
                   dateTime(2021, 3, 5, 10, 20, 30));
    }
    struct Case {
        const char* what;
        FtpServerOptions options;
        net::FtpLoss loss;
        int timeout;
    };
    const Case cases[] = {
        {"server hangs at a fetch", {.hangOn = "RETR a1.bin"}, net::FtpLoss::TimedOut, 5},
        {"server dies at a fetch", {.dieOn = "RETR a1.bin"}, net::FtpLoss::Unreachable, 120},
        {"server dies at a folder change", {.dieOn = "CWD NFe"}, net::FtpLoss::Unreachable, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a0.bin", "a1.bin"}) {
            fs::remove(start.file(name));
        }
        ui.notices.clear();
        ui.pauses.clear();
        FtpTestServer server(remote.path(), ftpPassword, c.options);
        atualizaCfg(server.port());
        ftp.NoDataTimeoutSeconds = c.timeout;

        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(run().outcome, FileUpdateOutcome::ConnectionLost);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // One limit's wait with room for a loaded machine; waiting again for each of the six
        // files left would take six more.
        EXPECT_LT(took, c.timeout * 3.0 + 10.0) << "the run waited on the lost server again";

        EXPECT_EQ(ui.outcome, FileUpdateOutcome::ConnectionLost);
        EXPECT_EQ(ui.scriptRuns, 0);
        ASSERT_EQ(ui.notices.size(), 1u);
        EXPECT_TRUE(startsWith(ui.notices[0], "lost:" + std::to_string(static_cast<int>(c.loss)) +
                                                  ":" + std::to_string(c.timeout) + ":"))
            << ui.notices[0];
        EXPECT_FALSE(ftp.Connected());
        EXPECT_EQ(currentFolder(), startFolder());
        EXPECT_EQ(start.read("a0.bin"), "arquivo");
        if (std::string(c.what) != "server dies at a folder change") {
            for (const char* name : {"a1.bin", "a7.bin", "prog.exe"}) {
                EXPECT_EQ(ui.state(RemoteFolder::Root, name), FileState::OutOfDate) << name;
            }
            EXPECT_TRUE(ui.states(RemoteFolder::Dlls).empty());
            // The file in hand had its tries, each after a pause and on a new login; a server
            // that died takes none of them.
            EXPECT_EQ(countStarting(server.commands(), "CONNECT"),
                      c.loss == net::FtpLoss::TimedOut ? update::kFetchTries : 1);
            EXPECT_EQ(ui.pauses, (std::vector<int>{3000, 10000}));
        }
    }
}

// Names that are unsafe never reach the server nor the file system: refused with one notice per
// folder and an out-of-date node, without holding back the script update.
TEST_F(FileUpdateRunTest, HostileNamesAreRefusedBeforeAnyCommand) {
    const std::string stamp = " 1 remsup   remsup         13 Mar 05  2021 ";
    const std::string listing = "drwxr-xr-x" + stamp + "Arquivos_dlls\r\n" + "drwxr-xr-x" + stamp +
                                "NFe\r\n" + "-rw-r--r--" + stamp + "prog.exe\r\n" + "-rw-r--r--" +
                                stamp + std::string("Sys_info.INI\0.novo", 18) + "\r\n" +
                                "-rw-r--r--" + stamp + "../evil\r\n" + "-rw-r--r--" + stamp +
                                "sino\x07.exe\r\n" + "-rw-r--r--" + stamp + "prog.exe.dau-tmp\r\n";
    FtpTestServer server(remote.path(), ftpPassword,
                         {.listings = {{"fiscal", remote.write("listing-fiscal.txt", listing)}}});
    atualizaCfg(server.port());
    const std::string sysInfo = start.read("Sys_info.INI");

    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);

    EXPECT_EQ(start.read("Sys_info.INI"), sysInfo);
    EXPECT_EQ(start.read("prog.exe"), "programa novo");
    EXPECT_EQ(ui.scriptRuns, 1);
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_TRUE(startsWith(ui.notices[0], "refused:")) << ui.notices[0];
    EXPECT_NE(ui.notices[0].find("../evil"), std::string::npos);
    EXPECT_NE(ui.notices[0].find("Sys_info.INI\\x00.novo"), std::string::npos) << ui.notices[0];
    EXPECT_EQ(ui.state(RemoteFolder::Root, "prog.exe"), FileState::UpToDate);
    EXPECT_EQ(ui.state(RemoteFolder::Root, "../evil"), FileState::OutOfDate);
    EXPECT_EQ(ui.state(RemoteFolder::Root, "prog.exe.dau-tmp"), FileState::OutOfDate);
    const std::vector<std::string> commands = server.commands();
    for (const char* part : {"evil", "novo", "sino", "dau-tmp"}) {
        EXPECT_FALSE(anyContains(commands, part)) << part;
    }
}

// A name that ends in a NUL or another control character is refused in every folder as in the
// root: the last word of a line drops those characters, so "nfe.xml<NUL>" once fetched and
// replaced nfe.xml. One notice per folder, the launcher's included.
TEST_F(FileUpdateRunTest, HostileNamesAreRefusedInEveryFolder) {
    // Each line lists the size of the file it names.
    const auto stamp = [](int size) {
        return " 1 remsup   remsup   " + std::to_string(size) + " Mar 05  2021 ";
    };
    remoteFile("fiscal/NFe/outro.xml", "<outro/>", dateTime(2019, 7, 8, 9, 10, 12));
    remoteFile("VezuZorudo/TarvEmpr.exe", "lancador novo", dateTime(2021, 3, 5, 10, 20, 30));
    struct Folder {
        const char* remote;
        std::string lines;
    };
    const Folder folders[] = {
        {"fiscal/Arquivos_dlls", "-rw-r--r--" + stamp(10) + "lib1.dll\x1b\r\n"},
        {"fiscal/NFe", "-rw-r--r--" + stamp(6) + std::string("nfe.xml\0", 8) + "\r\n" +
                           "-rw-r--r--" + stamp(8) + "outro.xml\r\n"},
        {"VezuZorudo", "-rw-r--r--" + stamp(13) + "TarvEmpr.exe\r\n" + "-rw-r--r--" + stamp(13) +
                           "TarvEmpr.exe\x07\r\n"},
    };
    FtpServerOptions options;
    for (const Folder& folder : folders) {
        options.listings.emplace_back(
            folder.remote,
            remote.write(std::string("listing-") + std::to_string(options.listings.size()),
                         folder.lines));
    }
    FtpTestServer server(remote.path(), ftpPassword, options);
    atualizaCfg(server.port());
    start.write("NFe/nfe.xml", "local");
    start.write("Arquivos_Dlls/lib1.dll", "local");
    start.write("TarvEmpr.exe", "lancador velho");
    launcher = start.file("TarvEmpr.exe");

    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);

    EXPECT_EQ(start.read("NFe/nfe.xml"), "local");
    EXPECT_EQ(start.read("Arquivos_Dlls/lib1.dll"), "local");
    EXPECT_EQ(start.read("NFe/outro.xml"), "<outro/>");
    EXPECT_EQ(start.read("TarvEmpr.exe"), "lancador novo");
    EXPECT_EQ(ui.scriptRuns, 1);
    EXPECT_EQ(ui.notices, (std::vector<std::string>{"refused:lib1.dll\\x1B", "refused:nfe.xml\\x00",
                                                    "launcher begins", "refused:TarvEmpr.exe\\x07",
                                                    "launcher ends"}));
    EXPECT_EQ(ui.state(RemoteFolder::Nfe, "outro.xml"), FileState::UpToDate);
    EXPECT_EQ(ui.states(RemoteFolder::Dlls), std::vector<FileState>{FileState::OutOfDate});
    const std::vector<std::string> commands = server.commands();
    for (const char* part : {"RETR nfe.xml", "RETR lib1.dll", "SIZE nfe.xml", "SIZE lib1.dll"}) {
        EXPECT_FALSE(anyContains(commands, part)) << part;
    }
}

// Temporary files left by a killed run are gone after the next run, whether or not their file is
// fetched again.
TEST_F(FileUpdateRunTest, TemporaryFilesOfAKilledRunAreRemoved) {
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    for (const char* name : {"prog.exe.dau-tmp-4242", "leiame.txt.dau-tmp", "antigo.dll.dau-tmp",
                             "Arquivos_Dlls/lib1.dll.dau-tmp-17"}) {
        start.write(name, "meio");
    }
    start.write("manter.dau-tmp.txt", "de outro programa");

    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
    for (const char* folder : {"", "Arquivos_Dlls"}) {
        for (const auto& entry : fs::directory_iterator(start.file(folder))) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.find("dau-tmp") == std::string::npos || name == "manter.dau-tmp.txt")
                << name;
        }
    }
    EXPECT_TRUE(fs::exists(start.file("manter.dau-tmp.txt")));
}

// A server that refuses SIZE: the run never asks it, and every file is fetched with a plain RETR
// and shown with its listed size.
TEST_F(FileUpdateRunTest, ServerThatRefusesSizeStillUpdates) {
    FtpTestServer server(remote.path(), ftpPassword, {.refuseSize = true});
    atualizaCfg(server.port());

    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
    EXPECT_TRUE(ui.notices.empty()) << ui.notices.front();
    EXPECT_EQ(fetches(server), 4);
    EXPECT_EQ(countStarting(server.commands(), "SIZE"), 0);
    EXPECT_EQ(start.read("NFe/nfe.xml"), "<nfe/>");
    EXPECT_NE(std::find(ui.sizes.begin(), ui.sizes.end(), 6u), ui.sizes.end());
}

// The size a listing gives, in either layout, is what the progress shows and what the fetch must
// bring: a file longer or shorter than listed fails as a broken transfer does, and leaves the old
// file and no temporary one. A link lists the length of its target's name, so it is not checked.
TEST_F(FileUpdateRunTest, TheListedSizeIsShownAndChecked) {
    struct Case {
        const char* what;
        std::string line; // of prog.exe, 13 bytes on the server
        std::uint32_t shown;
        bool fetched;
    };
    const auto unixLine = [](const std::string& mode, const std::string& size) {
        return mode + " 1 remsup   remsup   " + size + " Mar 05  2021 prog.exe\r\n";
    };
    const Case cases[] = {
        {"unix, right size", unixLine("-rw-r--r--", "13"), 13, true},
        {"unix, listed shorter", unixLine("-rw-r--r--", "12"), 12, false},
        {"unix, listed longer", unixLine("-rw-r--r--", "14"), 14, false},
        {"unix, empty listed", unixLine("-rw-r--r--", "0"), 0, false},
        {"unix, a link", "lrwxrwxrwx 1 remsup   remsup   8 Mar 05  2021 prog.exe -> real.exe\r\n",
         4294967295u, true},
        {"dos, right size", "03-05-21  10:20AM                   13 prog.exe\r\n", 13, true},
        {"dos, listed shorter", "03-05-21  10:20AM                    1 prog.exe\r\n", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start.write("prog.exe", "programa antigo");
        ui.notices.clear();
        ui.sizes.clear();
        FtpTestServer server(remote.path(), ftpPassword,
                             {.listings = {{"fiscal", remote.write("listing-size", c.line)}}});
        atualizaCfg(server.port());

        EXPECT_EQ(run().outcome,
                  c.fetched ? FileUpdateOutcome::Success : FileUpdateOutcome::WithErrors);
        EXPECT_EQ(ui.sizes.at(0), c.shown);
        EXPECT_EQ(start.read("prog.exe"), c.fetched ? "programa novo" : "programa antigo");
        EXPECT_FALSE(fs::exists(start.file("prog.exe.dau-tmp")));
        if (!c.fetched) {
            ASSERT_EQ(ui.notices.size(), 1u);
            EXPECT_TRUE(startsWith(ui.notices[0], "failed:prog.exe:")) << ui.notices[0];
        }
        // The other folders go on as usual, over the same session.
        EXPECT_EQ(start.read("NFe/nfe.xml"), "<nfe/>");
        EXPECT_EQ(countStarting(server.commands(), "SIZE"), 0);
    }
}

// The restarted programs are played by shell scripts.
#ifndef _WIN32
TEST_F(FileUpdateRunTest, SatProgramsAreStoppedForTheUpdateAndStartedAgain) {
    const char* const programs[] = {"SatPonteServer", "SatPonteClient"};
    for (const char* name : programs) {
        const std::string program = start.file(std::string("NFe/") + name + ".exe");
        fs::create_directories(fs::path(program).parent_path());
        fs::copy_file(DAU_TEST_SLEEPER, program);
        ASSERT_TRUE(platform::launchHidden("\"" + program + "\" 30"));
    }
    ASSERT_TRUE(waitFor(
        [] {
            return platform::PROCESSO_ATIVO("SatPonteServer.exe") &&
                   platform::PROCESSO_ATIVO("SatPonteClient.exe");
        },
        5000));
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());

    // During the server's grace time: it was signalled and still runs. The programs are then
    // replaced by scripts that note how, and from where, they are started again.
    bool signalledWhileRunning = false;
    ui.onWait = [&](int milliseconds) {
        if (milliseconds != 5000) {
            return;
        }
        signalledWhileRunning = fs::exists(start.file("NFe/termina_sat.cfg")) &&
                                platform::PROCESSO_ATIVO("SatPonteServer.exe");
        for (const char* name : programs) {
            const std::string program = start.file(std::string("NFe/") + name + ".exe");
            fs::remove(program);
            std::ofstream(program) << "#!/bin/sh\necho \"$*\" > \"$(pwd)/" << name << ".args\"\n";
            fs::permissions(program, fs::perms::owner_all);
        }
    };

    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
    EXPECT_TRUE(ui.notices.empty()) << ui.notices.front();
    EXPECT_TRUE(signalledWhileRunning);
    EXPECT_EQ(ui.waits, (std::vector<int>{5000, 1000, 1000}));
    EXPECT_TRUE(waitFor(
        [] {
            return !platform::PROCESSO_ATIVO("SatPonteServer.exe") &&
                   !platform::PROCESSO_ATIVO("SatPonteClient.exe");
        },
        5000));
    EXPECT_TRUE(waitFor(
        [&] {
            return start.read("NFe/SatPonteServer.args") == "/a\n" &&
                   start.read("NFe/SatPonteClient.args") == "/AUTO\n";
        },
        5000));
    EXPECT_EQ(currentFolder(), startFolder());
    for (const char* name : {"SatPonteServer.exe", "SatPonteClient.exe"}) {
        platform::FINALIZA_PROCESSO(name);
    }
}
#endif

// A listing that names one file twice fetches it again only when the later entry's time differs
// from the one just fetched: the entry is judged when the folder is listed, and what this pass
// fetched stands for the local file.
TEST_F(FileUpdateRunTest, AFileListedTwiceIsFetchedAgainOnlyWhenItsTimeDiffers) {
    const std::string stamp = " 1 remsup   remsup         13 Mar 05  2021 ";
    const std::string later = " 1 remsup   remsup         13 Jun 01  2022 ";
    const std::string line = "-rw-r--r--" + stamp + "prog.exe\r\n";
    struct Case {
        const char* what;
        std::string listing;
        long fetches; // the first case also fetches lib1.dll and nfe.xml
    };
    const Case cases[] = {
        {"the same time", line + line, 3},
        {"a later time", line + "-rw-r--r--" + later + "prog.exe\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(start.file("prog.exe"));
        FtpTestServer server(remote.path(), ftpPassword,
                             {.listings = {{"fiscal", remote.write("listing-twice", c.listing)}}});
        atualizaCfg(server.port());

        EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
        EXPECT_EQ(fetches(server), c.fetches);
        EXPECT_EQ(ui.states(RemoteFolder::Root), std::vector<FileState>(2, FileState::UpToDate));
    }
}

// In Arquivos_dlls and NFe an entry is fetched by its line's last word: a link shows and checks
// the listed size of the file it is fetched as, not the length the link lists.
TEST_F(FileUpdateRunTest, AnEntryFetchedByAnotherNameTakesThatFilesListedSize) {
    const std::string listing =
        "lrwxrwxrwx 1 remsup   remsup    8 Mar 05  2021 atalho.dll -> lib1.dll\r\n"
        "-rw-r--r-- 1 remsup   remsup   10 Mar 05  2021 lib1.dll\r\n";
    FtpTestServer server(
        remote.path(), ftpPassword,
        {.listings = {{"fiscal/Arquivos_dlls", remote.write("listing-dlls", listing)}}});
    atualizaCfg(server.port());

    EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
    EXPECT_TRUE(ui.notices.empty()) << ui.notices.front();
    EXPECT_EQ(start.read("Arquivos_Dlls/lib1.dll"), "biblioteca");
    const auto dll = std::find(ui.files.begin(), ui.files.end(), "lib1.dll");
    ASSERT_NE(dll, ui.files.end());
    // Both entries of the folder are shown with lib1.dll's 10 bytes.
    const std::size_t first = static_cast<std::size_t>(dll - ui.files.begin());
    ASSERT_GE(ui.sizes.size(), first + 2);
    EXPECT_EQ(ui.sizes[first], 10u);
    EXPECT_EQ(ui.sizes[first + 1], 10u);
}

// Round trips: an unchanged entry costs no command, a new file its data connection and RETR (and
// a folder with fetches one switch of TYPE each way).
TEST_F(FileUpdateRunTest, CommandsPerEntryAreFew) {
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    // Commands of one run, but for the connection events.
    std::size_t seen = 0;
    const auto runCommands = [&] {
        EXPECT_EQ(run().outcome, FileUpdateOutcome::Success);
        const std::vector<std::string> all = server.commands();
        std::vector<std::string> sent;
        for (std::size_t i = seen; i < all.size(); ++i) {
            if (all[i] != "CONNECT" && all[i] != "DISCONNECT") {
                sent.push_back(all[i]);
            }
        }
        seen = all.size();
        return sent;
    };
    const auto without = [](std::vector<std::string> commands, const std::string& start) {
        commands.erase(std::remove_if(commands.begin(), commands.end(),
                                      [&](const std::string& c) { return c.rfind(start, 0) == 0; }),
                       commands.end());
        return commands;
    };

    const std::vector<std::string> first = runCommands();
    const std::vector<std::string> unchanged = runCommands();
    EXPECT_EQ(countStarting(unchanged, "RETR "), 0);

    // Twenty more files in the root: fetched with two commands each, and once up to date they
    // cost nothing.
    for (int i = 0; i < 20; ++i) {
        remoteFile("fiscal/novo" + std::to_string(i) + ".bin", "novo",
                   dateTime(2021, 3, 5, 10, 20, 30));
    }
    const std::vector<std::string> twentyNew = runCommands();
    const std::vector<std::string> unchangedMore = runCommands();
    EXPECT_EQ(countStarting(twentyNew, "RETR "), 20);
    EXPECT_EQ(without(twentyNew, "TYPE").size(), without(unchanged, "TYPE").size() + 2 * 20);
    // TYPE I before the folder's first fetch, TYPE A again for the next listing.
    EXPECT_EQ(countStarting(twentyNew, "TYPE "), countStarting(unchanged, "TYPE ") + 2);
    EXPECT_EQ(unchangedMore, unchanged);
    for (const auto& commands : {first, unchanged, twentyNew, unchangedMore}) {
        for (const char* asked : {"SIZE", "MDTM", "REST", "MLSD", "STAT"}) {
            EXPECT_EQ(countStarting(commands, asked), 0) << asked;
        }
    }
    // Each fetch: the data connection, then RETR at once.
    for (std::size_t i = 0; i < twentyNew.size(); ++i) {
        if (twentyNew[i].rfind("RETR ", 0) == 0) {
            ASSERT_GT(i, 0u);
            EXPECT_TRUE(startsWith(twentyNew[i - 1], "EPSV") ||
                        startsWith(twentyNew[i - 1], "PASV") ||
                        startsWith(twentyNew[i - 1], "TYPE"))
                << twentyNew[i - 1];
        }
    }
}

} // namespace
