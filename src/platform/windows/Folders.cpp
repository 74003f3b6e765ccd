/*
 * Gives the path separator and reads or changes the current folder and the Windows folder,
 * converting between UTF-16 and the ANSI code page.
 */
#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>

namespace platform {

char separator() {
    return '\\';
}

std::string currentFolder() {
    // The measuring call counts the terminator and the filling call does not, so a length at or
    // above size means the folder changed in between and is refused.
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) {
        return {};
    }
    std::wstring folder(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size) {
        return {};
    }
    folder.resize(length);
    return toAnsi(folder);
}

bool setCurrentFolder(const std::string& folder) {
    return !folder.empty() && SetCurrentDirectoryW(toWide(folder).c_str()) != 0;
}

std::string windowsFolder() {
    // The room the updater has always given the answer; a longer path counts as unknown.
    constexpr UINT kRoom = 144;
    wchar_t buffer[kRoom] = {};
    const UINT length = GetWindowsDirectoryW(buffer, kRoom);
    if (length == 0 || length >= kRoom) {
        return {};
    }
    return toAnsi(std::wstring(buffer, length));
}

} // namespace platform
