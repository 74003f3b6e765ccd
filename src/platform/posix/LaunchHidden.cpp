#include "platform/Platform.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

// The command runs in a background shell of a new session with no terminal output; the shell we
// start returns at once and is reaped here, so the program is neither awaited nor left a zombie.
// The command line travels as a positional parameter, so its quotes are read only once.
bool launchHidden(const std::string& commandLine) {
    if (commandLine.empty()) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Like WinExec, hand the program none of our own files: a program started while a database
    // is open would otherwise hold the embedded engine's database and lock files for its lifetime.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string script = "/bin/sh -c \"$1\" &";
    std::string zero = "sh";
    std::string command = commandLine;
    char* argv[] = {shell.data(), dashC.data(),   script.data(),
                    zero.data(),  command.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, shell.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            // ECHILD: the host ignores SIGCHLD and the system reaped the shell already.
            return errno == ECHILD;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace platform
