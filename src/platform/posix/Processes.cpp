#include "platform/Platform.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The executable's path; a program replaced on disk while it runs keeps its old name.
std::string exeLink(const fs::path& procEntry) {
    std::error_code ec;
    std::string target = fs::read_symlink(procEntry / "exe", ec).string();
    if (ec) {
        return {};
    }
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0) {
        target.erase(target.size() - deleted.size());
    }
    return target;
}

// argv[0] for processes whose executable link is not readable (other users' processes).
std::string firstArgument(const fs::path& procEntry) {
    std::ifstream in(procEntry / "cmdline", std::ios::binary);
    std::string first;
    std::getline(in, first, '\0');
    return first;
}

bool isPid(const std::string& name) {
    return !name.empty() && name.size() < 11 &&
           name.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> processes;
    std::error_code ec;
    fs::directory_iterator it("/proc", ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isPid(name)) {
            continue;
        }
        const unsigned long pid = std::stoul(name);
        if (pid == 0 || pid > UINT32_MAX) {
            continue;
        }
        std::string exe = exeLink(it->path());
        if (exe.empty()) {
            exe = firstArgument(it->path());
        }
        // Kernel threads and exited, unreaped processes run no program.
        if (exe.empty()) {
            continue;
        }
        ProcessEntry entry;
        entry.pid = static_cast<std::uint32_t>(pid);
        entry.exeName = baseName(exe);
        entry.exeText = exe;
        processes.push_back(std::move(entry));
    }
    return processes;
}

bool terminateProcess(std::uint32_t pid) {
    // 0 and values beyond pid_t would address process groups or every process.
    if (pid == 0 || pid > static_cast<std::uint32_t>(INT_MAX)) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

} // namespace platform
