// The operating system as the updater sees it. Paths and names are 8-bit text: UTF-8 on POSIX,
// the ANSI code page on Windows (converted to wide text at the system call).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Native folder separator ('\\' on Windows, '/' elsewhere).
char separator();

// Current folder of the process, without a trailing separator (except a root such as "C:\" or "/").
std::string currentFolder();
bool setCurrentFolder(const std::string& folder);

// File or folder at `path`. On POSIX, a path that does not exist as written is looked up one
// component at a time without regard to letter case, as Windows would find it; the answer is
// the path as it exists on disk. Empty when nothing matches.
std::optional<std::string> findPath(const std::string& path);
bool exists(const std::string& path); // findPath(path).has_value()

// Copy and delete as Windows' CopyFileW / DeleteFileW: a false answer, never an exception.
bool copyFile(const std::string& from, const std::string& to, bool overwrite);
bool deleteFile(const std::string& path);

// Names (not paths) of the entries of `folder` matching a Windows mask ('*', '?', letter case
// ignored, a trailing ".*" also matching names without a period), any attributes, folders
// included, leaving out names that begin with a period, sorted case-insensitively.
std::vector<std::string> listNames(const std::string& folder, const std::string& mask);

// The Windows folder as GetWindowsDirectoryW reports it into 144 characters; empty when the call
// fails, the path does not fit, or the system has no Windows folder.
std::string windowsFolder();

struct ProcessEntry {
    std::uint32_t pid = 0;
    std::string exeName; // executable file name without folders
    std::string exeText; // executable as the system reports it (may hold a path)
};
std::vector<ProcessEntry> listProcesses();
// Ends the process at once (TerminateProcess with code 0 / SIGKILL).
bool terminateProcess(std::uint32_t pid);

// Starts a command line without a window and without waiting for it (WinExec SW_HIDE).
bool launchHidden(const std::string& commandLine);

// Serial number of the volume whose root folder is `root` ("C:\\" on Windows; on POSIX the root
// file system's id, whatever `root` says); empty when the system cannot tell.
std::optional<std::uint32_t> volumeSerial(const std::string& root);

enum class ServiceCommand { Stop, Start };
// Asks the system's service manager to stop or start the service `name`, hidden and without
// waiting for it ("net stop|start NAME" on Windows, "systemctl stop|start NAME" elsewhere).
bool controlService(ServiceCommand command, const std::string& name);

enum class ServiceState { Running, NotRunning, Unknown };
// What the service manager says of the service `name` now (the state "sc query NAME" shows on
// Windows, "systemctl is-active NAME" elsewhere); Unknown when it cannot be asked. `idle` runs
// while the answer is awaited.
ServiceState serviceState(const std::string& name, const std::function<void()>& idle = {});

// Whether the file at `path` begins as a program of this system does ("MZ" on Windows; an ELF
// header or "#!" elsewhere). False for a file that cannot be read.
bool beginsAsProgram(const std::string& path);

// A text of the system's 8-bit code page (file names, database texts) as UTF-8, for the texts
// shown to the user; unchanged on POSIX, where the 8-bit texts are UTF-8 already.
std::string systemTextToUtf8(const std::string& text);

} // namespace platform
