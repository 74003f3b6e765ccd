/*
 * Tests finding, ending and starting processes by executable name, using copies of a sleeper
 * program built beside the test. Each test copies the sleeper into a fresh temporary folder under
 * a name carrying this run's process id. It starts the copy through Child or launchHidden and
 * polls listProcesses until the system shows it. TearDown ends every copied name with
 * FINALIZA_PROCESSO, then retries removing the folder while ended programs let go of their files.
 * Off Windows, launched programs must also be detached and inherit no open file.
 */
#include "platform/NameCase.h"
#include "platform/Platform.h"
#include "platform/ProcessByName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The process environment, handed to posix_spawn so the sleeper gets the same variables.
extern char** environ;
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The test program starts in its build folder, beside the sleeper; other tests change folders.
const fs::path kBuildFolder = fs::current_path();

// Used in copied names and folders, so parallel test runs do not pick up each other's processes.
std::uint32_t ownPid() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<std::uint32_t>(getpid());
#endif
}

// Lowers ASCII letters only and leaves other bytes as they are, so a query differs from the name
// in case alone.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
    return text;
}

// Polls every 20 ms and returns false once a check fails after the timeout has passed, so the
// condition is tried at least once.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = 10000ms) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A started copy of the sleeper, owned by the test: waited for with a time limit, and ended and
// reaped at the latest when it goes out of scope.
class Child {
  public:
    // A failed start leaves pid_ at 0, which started() reports. On Windows the thread handle is
    // closed at once and only the process handle is kept.
    explicit Child(const fs::path& program) {
#ifdef _WIN32
        std::wstring command = L"\"" + program.wstring() + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started = {};
        if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &started)) {
            CloseHandle(started.hThread);
            process_ = started.hProcess;
            pid_ = started.dwProcessId;
        }
#else
        std::string path = program.string();
        // argv holds just the program path, so the sleeper starts with no arguments.
        char* argv[] = {path.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0) {
            pid_ = static_cast<std::uint32_t>(pid);
        }
#endif
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    // A child still running is killed and then waited for, so no zombie or open handle outlives
    // the test.
    ~Child() {
        if (!started() || exited_) {
            return;
        }
#ifdef _WIN32
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 10000);
        CloseHandle(process_);
#else
        kill(static_cast<pid_t>(pid_), SIGKILL);
        waitpid(static_cast<pid_t>(pid_), nullptr, 0);
#endif
    }

    bool started() const {
        return pid_ != 0;
    }
    std::uint32_t pid() const {
        return pid_;
    }

    // Whether the child ended within `timeout`; an ended child is reaped.
    bool waitExit(std::chrono::milliseconds timeout) {
        if (exited_) {
            return true;
        }
#ifdef _WIN32
        if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
            return false;
        }
        CloseHandle(process_);
        exited_ = true;
#else
        // Polls waitpid with WNOHANG, which reaps the child the first time it reports that the
        // child ended.
        exited_ = eventually(
            [this] { return waitpid(static_cast<pid_t>(pid_), nullptr, WNOHANG) > 0; }, timeout);
#endif
        return exited_;
    }

  private:
    std::uint32_t pid_ = 0;
    bool exited_ = false;
#ifdef _WIN32
    HANDLE process_ = nullptr;
#endif
};

class Processes : public ::testing::Test {
  protected:
    void SetUp() override {
        // With the pid, the counter keeps each test's folder apart from earlier ones in the same
        // run.
        static int counter = 0;
        folder_ = fs::temp_directory_path() /
                  ("dau_proc_" + std::to_string(ownPid()) + "_" + std::to_string(++counter));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ASSERT_TRUE(fs::is_regular_file(kBuildFolder / DAU_TEST_SLEEPER))
            << "start the tests in their build folder, beside " << DAU_TEST_SLEEPER;
    }
    void TearDown() override {
        // Programs started without a handle (launchHidden) are ended by their unique names.
        for (const std::string& name : names_) {
            platform::FINALIZA_PROCESSO(name);
        }
        std::error_code ec;
        // Retried because programs just ended may still hold their files for a moment.
        eventually([this, &ec] {
            fs::remove_all(folder_, ec);
            return !ec;
        });
    }

    // A copy of the sleeper called `stem` plus this run's process id, in `subfolder`.
    fs::path sleeperCopy(const std::string& stem, const std::string& subfolder = "") {
        // The pid in the name keeps concurrent runs from ending each other's copies by name.
        const std::string name = stem + "_" + std::to_string(ownPid()) + ".EXE";
        const fs::path target = folder_ / subfolder / name;
        fs::create_directories(target.parent_path());
        fs::copy_file(kBuildFolder / DAU_TEST_SLEEPER, target);
        names_.push_back(name);
        return target;
    }

    // Counts listed processes whose executable name equals name, ignoring case.
    static int countRunning(const std::string& name) {
        const std::vector<platform::ProcessEntry> all = platform::listProcesses();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& p) {
            return platform::equalIgnoringCase(p.exeName, name);
        }));
    }

    fs::path folder_;
    std::vector<std::string> names_;
};

TEST_F(Processes, ActiveFindsTheFileNameInAnyLetterCaseButNeverAPath) {
    const fs::path program = sleeperCopy("DAUTST_UP");
    const std::string name = program.filename().string();
    Child child(program);
    ASSERT_TRUE(child.started());

    // Waited for because the system may list the child a little after it starts. The whole path
    // and the name without extension must not match.
    ASSERT_TRUE(eventually([&] { return platform::PROCESSO_ATIVO(lower(name)); }));
    EXPECT_TRUE(platform::PROCESSO_ATIVO(name));
    EXPECT_FALSE(platform::PROCESSO_ATIVO(program.string()));
    EXPECT_FALSE(platform::PROCESSO_ATIVO(program.stem().string()));
    EXPECT_FALSE(platform::PROCESSO_ATIVO(""));

    // A name nobody has ends nothing.
    EXPECT_FALSE(platform::FINALIZA_PROCESSO("DAUTST_NOBODY_" + std::to_string(ownPid()) + ".EXE"));
    EXPECT_FALSE(platform::FINALIZA_PROCESSO(""));
    // The failed calls must not have touched the child, which is still running 300 ms later.
    EXPECT_FALSE(child.waitExit(300ms));

    EXPECT_TRUE(platform::FINALIZA_PROCESSO(lower(name)));
    EXPECT_TRUE(child.waitExit(10000ms));
    EXPECT_FALSE(platform::PROCESSO_ATIVO(name));
}

TEST_F(Processes, FinalizaEndsEveryCopyWhateverItsFolder) {
    const fs::path first = sleeperCopy("dautst_twin", "one");
    const fs::path second = sleeperCopy("dautst_twin", "two");
    const std::string name = first.filename().string();
    Child a(first);
    Child b(second);
    ASSERT_TRUE(a.started() && b.started());
    // Two copies with one file name in different folders, both to be ended by one call with the
    // name upper-cased.
    ASSERT_TRUE(eventually([&] { return countRunning(name) == 2; }));

    EXPECT_TRUE(platform::FINALIZA_PROCESSO(platform::upperAscii(name)));
    EXPECT_TRUE(a.waitExit(10000ms));
    EXPECT_TRUE(b.waitExit(10000ms));
    EXPECT_EQ(countRunning(name), 0);
}

TEST_F(Processes, FinalizaAlsoMatchesTheExecutableTextTheSystemReports) {
    const fs::path program = sleeperCopy("dautst_text");
    Child child(program);
    ASSERT_TRUE(child.started());
    std::string reported;
    ASSERT_TRUE(eventually([&] {
        for (const platform::ProcessEntry& p : platform::listProcesses()) {
            if (p.pid == child.pid()) {
                reported = p.exeText;
            }
        }
        return !reported.empty();
    }));
    // The reported executable text must end with the file name; std::min keeps substr in range
    // when the reported text is shorter.
    EXPECT_TRUE(platform::equalIgnoringCase(
        reported.substr(reported.size() -
                        std::min(reported.size(), program.filename().string().size())),
        program.filename().string()));

    EXPECT_TRUE(platform::FINALIZA_PROCESSO(lower(reported)));
    EXPECT_TRUE(child.waitExit(10000ms));
}

TEST_F(Processes, LaunchHiddenStartsAProgramAndDoesNotWaitForIt) {
    const fs::path program = sleeperCopy("DAUTST_LAUNCH");
    const std::string name = program.filename().string();
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(platform::launchHidden("\"" + program.string() + "\" 30"));
    // Returning within 10 s shows that launchHidden does not wait for the program it starts.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    ASSERT_TRUE(eventually([&] { return platform::PROCESSO_ATIVO(name); }));
#ifndef _WIN32
    // Detached: neither the program nor the shell that started it is left as our child.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
#endif

    EXPECT_TRUE(platform::FINALIZA_PROCESSO(name));
    EXPECT_TRUE(eventually([&] { return !platform::PROCESSO_ATIVO(name); }));
    EXPECT_FALSE(platform::launchHidden(""));
}

#ifndef _WIN32
// As WinExec hands the new program none of the caller's handles, a launched program holds none of
// our files: an embedded database client's files and locks would otherwise stay held by a service
// started while the database is open, long after we closed it.
TEST_F(Processes, LaunchHiddenPassesNoOpenFileOn) {
    const fs::path held = folder_ / "held.dat";
    fs::create_directories(folder_);
    {
        std::FILE* file = std::fopen(held.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    const int fd = ::open(held.c_str(), O_RDONLY); // inheritable: no O_CLOEXEC
    ASSERT_GE(fd, 0);
    const fs::path program = sleeperCopy("DAUTST_FDS");
    const std::string name = program.filename().string();
    const bool launched = platform::launchHidden("\"" + program.string() + "\" 30");
    ::close(fd);
    ASSERT_TRUE(launched);

    std::uint32_t pid = 0;
    ASSERT_TRUE(eventually([&] {
        for (const platform::ProcessEntry& entry : platform::listProcesses()) {
            if (platform::equalIgnoringCase(entry.exeName, name)) {
                pid = entry.pid;
            }
        }
        return pid != 0;
    }));
    std::error_code ec;
    int files = 0;
    // Every descriptor of the launched program is read from /proc, and none may point at held.dat.
    // At least one must be found, so an unreadable folder does not pass.
    for (const fs::directory_entry& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        ++files;
        EXPECT_NE(fs::read_symlink(entry.path(), ec), held);
    }
    EXPECT_GT(files, 0);
    EXPECT_TRUE(platform::FINALIZA_PROCESSO(name));
}
#endif

// Pid 0 and, off Windows, 0xFFFFFFFF must be refused; as kill targets they mean the caller's
// process group and every process.
TEST(ProcessTermination, RefusesPidsThatAddressGroups) {
    EXPECT_FALSE(platform::terminateProcess(0));
#ifndef _WIN32
    EXPECT_FALSE(platform::terminateProcess(0xFFFFFFFFu));
#endif
}

} // namespace
