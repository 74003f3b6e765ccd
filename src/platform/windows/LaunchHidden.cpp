#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>

namespace platform {

bool launchHidden(const std::string& commandLine) {
    if (commandLine.empty()) {
        return false;
    }
    // CreateProcessW may write into the command line, so it gets its own buffer.
    std::wstring command = toWide(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

} // namespace platform
