/*
 * Asks systemctl whether a service is active and maps its exit code to a ServiceState, waiting at
 * most kAnswerLimit and calling the caller's idle hook between polls. The child reads and writes
 * /dev/null and inherits no other descriptors.
 */
#include "platform/Platform.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// A service manager that does not answer within this is as good as none.
constexpr auto kAnswerLimit = std::chrono::seconds(10);

} // namespace

ServiceState serviceState(const std::string& name, const std::function<void()>& idle) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return ServiceState::Unknown;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string program = "systemctl";
    std::string verb = "is-active";
    std::string service = name;
    char* argv[] = {program.data(), verb.data(), service.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH for systemctl; when it cannot start the child, the answer is
    // Unknown.
    const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return ServiceState::Unknown;

    const auto end = std::chrono::steady_clock::now() + kAnswerLimit;
    int status = 0;
    for (;;) {
        // WNOHANG makes this a poll every 10 ms rather than a blocking wait, so idle can run
        // meanwhile.
        const pid_t answered = waitpid(pid, &status, WNOHANG);
        if (answered == pid)
            break;
        if (answered < 0 && errno != EINTR)
            return ServiceState::Unknown;
        if (std::chrono::steady_clock::now() > end) {
            // Past the deadline the child is killed and then reaped, so no zombie is left behind.
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return ServiceState::Unknown;
        }
        if (idle)
            idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal gave no answer.
    if (!WIFEXITED(status))
        return ServiceState::Unknown;
    // 0: active; 1 to 4: inactive, failed, activating or unknown to it; 127: no systemctl.
    const int code = WEXITSTATUS(status);
    if (code == 0)
        return ServiceState::Running;
    return code <= 4 ? ServiceState::NotRunning : ServiceState::Unknown;
}

} // namespace platform
