// One update run of "Atualizar agora" against a local FTP server, timed.
//
//   update_bench FTP_ROOT INSTALL_FOLDER [DELAY_MS]
//
// DELAY_MS makes the FTP server answer every command that much late (a long way to the server).
// With DAU_BENCH_FTP_PORT set, no FTP server is started: the run talks to the one listening on
// 127.0.0.1 at that port (another daemon, user "remsup", password "senhabench", serving FTP_ROOT),
// and fetched, commands and sizes print as -1.
// FTP_ROOT holds fiscal/ (with its Arquivos_dlls and NFe subfolders). INSTALL_FOLDER is the
// installation: made when missing, and what it already holds is kept, so a second call measures
// a run with nothing to fetch. The FTP server is started before the clock starts; the clock
// covers update::FileUpdateRun::run() alone, shown through a recording UI (no window, and no
// script update: the run's step into it only notes the time).
//
// Prints one line: seconds=<whole run> files_seconds=<until the run reaches the script update>
// fetched=<RETR commands> maxrss_kb=<peak resident size of this process>
// cpu_seconds=<user + system time of this process, set-up included> commands=<commands the
// server received> sizes=<SIZE commands> entries=<listed entries but "." and "..", launcher's
// folder left out>.
#include "../tests/fixtures/FtpTestServer.h"
#include "../tests/update/RecordingFileUpdateUi.h"

#include "net/FtpClient.h"
#include "update/FileUpdateRun.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string ftpPassword = "senhabench";

void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!(out << content)) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

int run(const std::string& ftpRoot, const std::string& installFolder, int delayMs) {
    std::filesystem::create_directories(std::filesystem::path(installFolder) / "Arquivos_Dlls");
    const std::filesystem::path root = std::filesystem::absolute(installFolder);
    std::filesystem::current_path(root);
    writeFile("Sys_info.INI", "BANCO DE DADOSLOJA1\r\nlinha 2\r\nlinha 3\r\n" +
                                  (root / "Arquivos_Dlls").string() + "/\r\n");

    std::optional<FtpTestServer> server;
    int ftpPort = 0;
    if (const char* port = std::getenv("DAU_BENCH_FTP_PORT")) {
        ftpPort = std::atoi(port);
    }
    if (ftpPort == 0) {
        FtpServerOptions options;
        options.delayMs = delayMs;
        server.emplace(std::filesystem::absolute(ftpRoot).string(), ftpPassword, options);
        ftpPort = server->port();
    }
    writeFile("atualiza.cfg", "127.0.0.1\r\n" + std::to_string(ftpPort) + "\r\nTRUE\r\n\r\n");

    RecordingFileUpdateUi ui;
    std::optional<Clock::time_point> filesDone;
    ui.onScripts = [&] { filesDone = Clock::now(); };
    // The pauses before a try are waited, as the program does.
    ui.onPause = [](int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return true;
    };
    net::FtpClient ftp;
    update::FileUpdateRun fileRun(ui, ftp, "", [](bool) { return ftpPassword; });

    const Clock::time_point start = Clock::now();
    const update::FileUpdateResult result = fileRun.run();
    const Clock::time_point end = Clock::now();

    if (result.outcome != update::FileUpdateOutcome::Success || !ui.notices.empty()) {
        std::fprintf(stderr, "run did not succeed: outcome %d%s%s\n",
                     static_cast<int>(result.outcome), result.detail.c_str(),
                     ui.notices.empty() ? "" : (" / " + ui.notices.front()).c_str());
        return 1;
    }
    const std::vector<std::string> commands =
        server ? server->commands() : std::vector<std::string>{};
    const auto count = [&](auto&& which) -> long {
        return server ? static_cast<long>(std::count_if(commands.begin(), commands.end(), which))
                      : -1L;
    };
    const long fetched = count([](const std::string& c) { return c.rfind("RETR ", 0) == 0; });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto cpu = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    const long sizes = count([](const std::string& c) { return c.rfind("SIZE ", 0) == 0; });
    const long sent =
        count([](const std::string& c) { return c != "CONNECT" && c != "DISCONNECT"; });
    std::size_t entries = 0;
    for (const auto& [folder, nodes] : ui.nodes) {
        entries += nodes.size();
    }
    std::printf("seconds=%.3f files_seconds=%.3f fetched=%ld maxrss_kb=%ld cpu_seconds=%.3f "
                "commands=%ld sizes=%ld entries=%zu\n",
                secondsBetween(start, end), secondsBetween(start, filesDone.value_or(end)), fetched,
                usage.ru_maxrss, cpu(usage.ru_utime) + cpu(usage.ru_stime), sent, sizes, entries);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: update_bench FTP_ROOT INSTALL_FOLDER [DELAY_MS]\n");
        return 2;
    }
    try {
        return run(argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "update_bench: %s\n", error.what());
        return 1;
    }
}
