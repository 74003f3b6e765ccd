// The file run over a line that drops: a fault proxy between the run and a real FTP server cuts
// data connections, resets the control connection, stalls, refuses REST or has the file replaced
// between two tries. The run's pauses are noted by the recording UI, not waited.
#include "FaultProxy.h"
#include "FtpTestServer.h"
#include "RecordingFileUpdateUi.h"
#include "ScratchFolder.h"
#include "ServerCommands.h"

#include "net/FtpClient.h"
#include "net/FtpTempFile.h"
#include "platform/FileTimes.h"
#include "runlog/RunLog.h"
#include "update/FetchWithRetries.h"
#include "update/FileUpdateRun.h"
#include "update/LoggingFileUpdateUi.h"
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using update::FileUpdateOutcome;

namespace {

double dateTime(int year, int month, int day, int hour, int minute, int second) {
    return *util::encodeDateTime(year, month, day, hour, minute, second);
}

// Bytes that no two seeds share, so a mix of two versions never passes for either.
std::string noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + " | ";
    }
    return text;
}

constexpr std::int64_t kMiB = 1024 * 1024;

class LineDropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        start.write("Sys_info.INI", "BANCO DE DADOSLOJA1\r\nlinha 2\r\nlinha 3\r\n" +
                                        start.file("Arquivos_Dlls") + "/\r\n");
        remoteFile("fiscal/Arquivos_dlls/lib1.dll", "biblioteca");
        remoteFile("fiscal/NFe/nfe.xml", "<nfe/>");
    }
    void TearDown() override { runlog::close(); }

    void remoteFile(const std::string& name, const std::string& content,
                    double modified = dateTime(2021, 3, 5, 10, 20, 30)) const {
        const std::string path = remote.write(name, content);
        ASSERT_TRUE(platform::setFileModifiedTime(path, modified));
    }

    void atualizaCfg(int ftpPort) const {
        start.write("atualiza.cfg", "127.0.0.1\r\n" + std::to_string(ftpPort) + "\r\nTRUE\r\n\r\n");
    }

    FileUpdateOutcome run() {
        update::LoggingFileUpdateUi logged(ui);
        update::FileUpdateRun fileRun(logged, ftp, "", [this](bool) { return password; });
        return fileRun.run().outcome;
    }

    // Temporary and kept files left in the installation's root.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(start.path())) {
            if (net::isTemporaryName(entry.path().filename().string())) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    std::vector<std::string> logLines() const {
        std::ifstream in(logs.file("DaltraUpdate.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    bool logHas(const std::string& text) const {
        const auto lines = logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    const std::string password = "segredo1";
    ScratchFolder remote;
    ScratchFolder logs;
    ScratchFolder start{true};
    RecordingFileUpdateUi ui;
    net::FtpClient ftp;
};

// 30 MiB over a line that cuts every data connection after 5 MiB: one run brings it whole, each
// try continuing where the last stopped, and the log says so.
TEST_F(LineDropTest, LargeFileCutEveryFiveMegabytesArrivesWholeInOneRun) {
    const std::string big = noise(30 * kMiB, 1);
    remoteFile("fiscal/grande.exe", big);
    start.write("grande.exe", "versão antiga");
    FtpTestServer server(remote.path(), password);
    FaultProxy proxy(server.port(), {"--cut-data-after", std::to_string(5 * kMiB)});
    atualizaCfg(proxy.port());
    ASSERT_TRUE(runlog::open(logs.path()));

    EXPECT_EQ(run(), FileUpdateOutcome::Success) << joined(ui.notices);
    EXPECT_TRUE(start.read("grande.exe") == big) << "the file is not the server's";
    EXPECT_GE(countStarting(proxy.events(), "cut-data"), 6);
    EXPECT_EQ(ui.cuts.size(), static_cast<std::size_t>(countStarting(proxy.events(), "cut-data")));
    for (std::size_t i = 1; i < ui.cuts.size(); ++i) {
        EXPECT_GT(ui.cuts[i].bytesKept, ui.cuts[i - 1].bytesKept) << "a try lost what arrived";
    }
    // Bytes that crossed the line twice: at most 5 % of the file (listings included).
    const std::int64_t again = proxy.dataBytes() - static_cast<std::int64_t>(big.size());
    EXPECT_LE(again, static_cast<std::int64_t>(big.size()) / 20) << again;
    ASSERT_EQ(ui.resumed.size(), 1u);
    EXPECT_EQ(ui.resumed[0].file, "grande.exe");
    EXPECT_GT(ui.resumed[0].bytesKept, 20 * kMiB);
    EXPECT_TRUE(logHas("Transferência de grande.exe interrompida com ")) << joined(logLines());
    EXPECT_TRUE(logHas("Transferência de grande.exe retomada: " +
                       std::to_string(ui.resumed[0].bytesKept) + " bytes mantidos, " +
                       std::to_string(ui.resumed[0].bytesFetchedAgain) + " bytes baixados de novo"))
        << joined(logLines());
    EXPECT_TRUE(leftovers().empty()) << joined(leftovers());
}

// 2,000 files while the control connection is reset every 200 commands: every file arrives in
// the one run, which ends in success.
TEST_F(LineDropTest, ControlConnectionResetEvery200CommandsStillFetchesEveryFile) {
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "fiscal/f%04d.bin", i);
        remoteFile(name, "conteúdo " + std::to_string(i));
    }
    FtpTestServer server(remote.path(), password);
    FaultProxy proxy(server.port(), {"--reset-control-every", "200"});
    atualizaCfg(proxy.port());

    EXPECT_EQ(run(), FileUpdateOutcome::Success) << joined(ui.notices);
    EXPECT_GE(countStarting(proxy.events(), "reset-control"), 10);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.bin", i);
        ASSERT_EQ(start.read(name), "conteúdo " + std::to_string(i)) << name;
    }
    EXPECT_TRUE(ui.notices.empty()) << joined(ui.notices);
}

// A data connection that falls silent for longer than the no-data limit: the next try logs in
// again and continues the file.
TEST_F(LineDropTest, StallLongerThanTheLimitIsContinuedOnANewLogin) {
    const std::string file = noise(2 * kMiB, 2);
    remoteFile("fiscal/parado.exe", file);
    FtpTestServer server(remote.path(), password);
    FaultProxy proxy(server.port(), {"--stall-after", "600000", "--stall-seconds", "30"});
    atualizaCfg(proxy.port());
    ftp.NoDataTimeoutSeconds = 2;
    ASSERT_TRUE(runlog::open(logs.path()));

    EXPECT_EQ(run(), FileUpdateOutcome::Success) << joined(ui.notices);
    EXPECT_TRUE(start.read("parado.exe") == file);
    ASSERT_EQ(ui.cuts.size(), 1u);
    EXPECT_TRUE(ui.cuts[0].reconnect);
    EXPECT_GE(ui.cuts[0].bytesKept, 600000);
    EXPECT_EQ(ui.pauses, std::vector<int>{0}) << "a try that brought bytes is followed at once";
    EXPECT_EQ(countStarting(server.commands(), "CONNECT"), 2);
    EXPECT_LE(proxy.dataBytes() - static_cast<std::int64_t>(file.size()),
              static_cast<std::int64_t>(net::kResumeOverlapBytes) + 4096);
    EXPECT_TRUE(logHas(", com nova conexão.")) << joined(logLines());
    EXPECT_TRUE(logHas("Transferência de parado.exe retomada: ")) << joined(logLines());
}

// The user ends the run (the window closed) while a transfer hangs: the run ends at once, keeps
// what arrived for the next run and runs no script.
TEST_F(LineDropTest, CancelledWhileATransferHangsEndsTheRunAndKeepsWhatArrived) {
    const std::string file = noise(2 * kMiB, 7);
    remoteFile("fiscal/lento.exe", file);
    FtpTestServer server(remote.path(), password);
    FaultProxy proxy(server.port(), {"--stall-after", "600000", "--stall-seconds", "120"});
    atualizaCfg(proxy.port());
    // Asked for a second after the line fell silent, once the bytes before it have been taken.
    std::optional<std::chrono::steady_clock::time_point> silent;
    ftp.events.cancelled = [&] {
        if (!silent && countStarting(proxy.events(), "stall") > 0) {
            silent = std::chrono::steady_clock::now();
        }
        return silent && std::chrono::steady_clock::now() - *silent > std::chrono::seconds(1);
    };

    // Only the request ends this run so: without it the stall would run into the no-data limit
    // and the tries that follow it.
    EXPECT_EQ(run(), FileUpdateOutcome::Abandoned) << joined(ui.notices);
    EXPECT_TRUE(ui.cuts.empty());
    EXPECT_EQ(ui.scriptRuns, 0);
    EXPECT_TRUE(ui.notices.empty()) << joined(ui.notices);
    ASSERT_EQ(ui.kept.size(), 1u);
    EXPECT_GT(ui.kept[0].bytesKept, 0);
    EXPECT_EQ(leftovers().size(), 1u) << joined(leftovers());
    EXPECT_FALSE(fs::exists(start.file("lento.exe")));
}

// A server that refuses REST: the next try fetches the file from its first byte, and says how
// much came twice.
TEST_F(LineDropTest, RestRefusedFetchesFromTheFirstByte) {
    const std::string file = noise(2 * kMiB, 3);
    remoteFile("fiscal/sem-rest.exe", file);
    FtpTestServer server(remote.path(), password);
    FaultProxy proxy(server.port(),
                     {"--cut-data-after", "700000", "--max-cuts", "1", "--refuse-rest"});
    atualizaCfg(proxy.port());

    EXPECT_EQ(run(), FileUpdateOutcome::Success) << joined(ui.notices);
    EXPECT_TRUE(start.read("sem-rest.exe") == file);
    EXPECT_EQ(countStarting(proxy.events(), "rest-refused"), 1);
    ASSERT_EQ(ui.resumed.size(), 1u);
    ASSERT_EQ(ui.cuts.size(), 1u);
    EXPECT_EQ(ui.resumed[0].bytesFetchedAgain, ui.cuts[0].bytesKept);
}

// The remote file replaced between two tries is never continued into a mix of both: the same size
// brings the new file whole, another size fails the file and keeps the old one.
TEST_F(LineDropTest, FileReplacedBetweenTriesIsNeverMixed) {
    struct Case {
        const char* what;
        std::size_t newSize;
        FileUpdateOutcome outcome;
    };
    const Case cases[] = {
        {"same size", 2 * kMiB, FileUpdateOutcome::Success},
        {"larger", 2 * kMiB + 5000, FileUpdateOutcome::WithErrors},
    };
    const std::string old = noise(2 * kMiB, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = RecordingFileUpdateUi{};
        remoteFile("fiscal/troca.exe", old);
        const std::string replacement = noise(c.newSize, 5);
        const std::string source = remote.write("troca-nova.bin", replacement);
        start.write("troca.exe", "versão local");
        FtpTestServer server(remote.path(), password);
        FaultProxy proxy(server.port(),
                         {"--cut-data-after", "700000", "--max-cuts", "1",
                          "--replace-after-first-cut", source, remote.file("fiscal/troca.exe")});
        atualizaCfg(proxy.port());

        EXPECT_EQ(run(), c.outcome) << joined(ui.notices);
        EXPECT_EQ(countStarting(proxy.events(), "replaced"), 1);
        const std::string local = start.read("troca.exe");
        EXPECT_TRUE(local == replacement || local == "versão local")
            << "a mix of two versions: " << local.size() << " bytes";
        EXPECT_EQ(local == replacement, c.outcome == FileUpdateOutcome::Success);
        EXPECT_TRUE(leftovers().empty()) << joined(leftovers());
    }
}

// The window closed during a pause ends the run there and keeps what arrived; the next run
// continues it, and a start whose file the server now lists otherwise is thrown away.
TEST_F(LineDropTest, RunEndedDuringAPauseIsContinuedByTheNextRun) {
    const std::string file = noise(3 * kMiB, 6);
    remoteFile("fiscal/meio.exe", file);
    start.write("meio.exe", "versão antiga");
    FtpTestServer server(remote.path(), password);
    {
        FaultProxy proxy(server.port(), {"--cut-data-after", "1500000", "--max-cuts", "1"});
        atualizaCfg(proxy.port());
        ui.onPause = [](int) { return false; };
        EXPECT_EQ(run(), FileUpdateOutcome::Abandoned);
    }
    EXPECT_EQ(ui.outcome, FileUpdateOutcome::Abandoned);
    EXPECT_EQ(ui.scriptRuns, 0);
    EXPECT_EQ(start.read("meio.exe"), "versão antiga");
    ASSERT_EQ(ui.kept.size(), 1u);
    const std::int64_t kept = ui.kept[0].bytesKept;
    EXPECT_GE(kept, 1000000);
    // Named after the listed size and time it belongs to.
    ASSERT_EQ(leftovers().size(), 1u);
    const std::string keptName = leftovers()[0];
    EXPECT_EQ(keptName.rfind("meio.exe.dau-tmp-" + std::to_string(file.size()) + "-", 0), 0u)
        << keptName;
    EXPECT_EQ(fs::file_size(start.file(keptName)), static_cast<std::uintmax_t>(kept));

    ui = RecordingFileUpdateUi{};
    FaultProxy clear(server.port(), {});
    atualizaCfg(clear.port());
    EXPECT_EQ(run(), FileUpdateOutcome::Success) << joined(ui.notices);
    EXPECT_TRUE(start.read("meio.exe") == file);
    ASSERT_EQ(ui.resumed.size(), 1u);
    EXPECT_EQ(ui.resumed[0].bytesKept, kept);
    // Fetched twice: the overlap that shows the start still belongs to the file, well under 5 %.
    const std::int64_t again = clear.dataBytes() - (static_cast<std::int64_t>(file.size()) - kept);
    EXPECT_LE(again, static_cast<std::int64_t>(file.size()) / 20) << again;
    EXPECT_TRUE(leftovers().empty()) << joined(leftovers());

    // Kept again, then the server lists the file with another time: the start is not continued.
    ui = RecordingFileUpdateUi{};
    start.write("meio.exe", "versão antiga");
    {
        FaultProxy proxy(server.port(), {"--cut-data-after", "1500000", "--max-cuts", "1"});
        atualizaCfg(proxy.port());
        ui.onPause = [](int) { return false; };
        EXPECT_EQ(run(), FileUpdateOutcome::Abandoned);
    }
    ASSERT_EQ(leftovers().size(), 1u);
    remoteFile("fiscal/meio.exe", file, dateTime(2022, 1, 1, 8, 0, 0));
    ui = RecordingFileUpdateUi{};
    FaultProxy again2(server.port(), {});
    atualizaCfg(again2.port());
    EXPECT_EQ(run(), FileUpdateOutcome::Success) << joined(ui.notices);
    EXPECT_TRUE(start.read("meio.exe") == file);
    EXPECT_TRUE(ui.resumed.empty());
    EXPECT_GE(again2.dataBytes(), static_cast<std::int64_t>(file.size()));
    EXPECT_TRUE(leftovers().empty()) << joined(leftovers());
}

} // namespace
