/*
 * Lists running processes from a Toolhelp snapshot and ends a process by its id. Each listed entry
 * keeps the executable text as toAnsi returns it, and also the part of that text after its last
 * slash or backslash.
 */
#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace platform {

std::vector<ProcessEntry> listProcesses() {
    std::vector<ProcessEntry> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return processes;
    }
    PROCESSENTRY32W entry;
    // Process32FirstW fails unless dwSize holds the structure's size before the first call.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        ProcessEntry process;
        process.pid = entry.th32ProcessID;
        process.exeText = toAnsi(entry.szExeFile);
        // Example: C:\App\x.exe gives x.exe, while a bare x.exe has no separator and is kept
        // whole.
        const std::size_t slash = process.exeText.find_last_of("\\/");
        process.exeName =
            slash == std::string::npos ? process.exeText : process.exeText.substr(slash + 1);
        processes.push_back(std::move(process));
    }
    CloseHandle(snapshot);
    return processes;
}

bool terminateProcess(std::uint32_t pid) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    if (process == nullptr) {
        return false;
    }
    // Returns false when the process cannot be opened with terminate rights or TerminateProcess
    // fails; the process ends with exit code 0.
    const bool ended = TerminateProcess(process, 0) != 0;
    CloseHandle(process);
    return ended;
}

} // namespace platform
