// Stand-in for the service manager in the service-file tests, installed as "systemctl" first on
// PATH. "systemctl stop NAME" ends every process running the service's file and waits until they
// are gone; "systemctl start NAME" starts the service's file, detached, from the current folder;
// "systemctl is-active NAME" answers 0 ("active") while a process runs the service's file, else 3
// ("inactive").
// Environment:
//   DAU_FAKE_SERVICE_FILE      full path of the service's file (its program)
//   DAU_FAKE_SYSTEMCTL_LOG     each call appends "VERB NAME CURRENT-FOLDER" once it is done
//   DAU_FAKE_SERVICE_STUBBORN  set: "stop" is logged but the service keeps running
//   DAU_FAKE_SERVICE_SECONDS   the one argument the service is started with (60)
//   DAU_FAKE_SERVICE_START     "fail": "start" starts nothing and ends with 1; "hang": "start" is
//                              logged at once, then waits 60 s and ends with 1, starting nothing
//   DAU_FAKE_SERVICE_START_TIMES  only this many starts behave so (counted in the log's name
//                              followed by ".starts"); the later ones start the service
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Pids whose executable is `program` (also after the file was deleted or replaced).
std::vector<pid_t> runningCopies(const std::string& program) {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        std::string target = fs::read_symlink(it->path() / "exe", linkError).string();
        const std::string deleted = " (deleted)";
        if (target.size() > deleted.size() &&
            target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
            target.erase(target.size() - deleted.size());
        if (!linkError && target == program)
            pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return pids;
}

void stop(const std::string& program) {
    for (const pid_t pid : runningCopies(program))
        kill(pid, SIGKILL);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!runningCopies(program).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void start(const std::string& program) {
    const pid_t child = fork();
    if (child == 0) {
        // The service belongs to nobody here: its parent ends at once.
        setsid();
        if (fork() == 0) {
            std::string path = program;
            std::string seconds = env("DAU_FAKE_SERVICE_SECONDS");
            if (seconds.empty())
                seconds = "60";
            char* argv[] = {path.data(), seconds.data(), nullptr};
            execv(path.c_str(), argv);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
}

} // namespace

void note(const std::string& verb, const char* name) {
    const std::string log = env("DAU_FAKE_SYSTEMCTL_LOG");
    if (!log.empty()) {
        std::error_code ec;
        std::ofstream(log, std::ios::app)
            << verb << ' ' << name << ' ' << fs::current_path(ec).string() << '\n';
    }
}

// The way this start behaves: "" (it starts the service), "fail" or "hang".
std::string startMode() {
    const std::string mode = env("DAU_FAKE_SERVICE_START");
    const std::string times = env("DAU_FAKE_SERVICE_START_TIMES");
    if (mode.empty() || times.empty())
        return mode;
    const std::string counter = env("DAU_FAKE_SYSTEMCTL_LOG") + ".starts";
    int done = 0;
    std::ifstream(counter) >> done;
    std::ofstream(counter) << done + 1;
    return done < std::stoi(times) ? mode : std::string();
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string verb = argv[1];
    const std::string program = env("DAU_FAKE_SERVICE_FILE");
    if (verb == "is-active") {
        const bool active = !program.empty() && !runningCopies(program).empty();
        std::printf("%s\n", active ? "active" : "inactive");
        return active ? 0 : 3;
    }
    if (verb == "start") {
        const std::string mode = startMode();
        if (mode == "fail") {
            note(verb, argv[2]);
            return 1;
        }
        if (mode == "hang") {
            note(verb, argv[2]);
            std::this_thread::sleep_for(std::chrono::seconds(60));
            return 1;
        }
    }
    if (verb == "stop" && env("DAU_FAKE_SERVICE_STUBBORN").empty() && !program.empty())
        stop(program);
    else if (verb == "start" && !program.empty())
        start(program);
    note(verb, argv[2]);
    return 0;
}
