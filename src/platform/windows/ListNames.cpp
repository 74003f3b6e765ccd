/*
 * Lists the names matching a mask in a folder through FindFirstFileW, leaving out names that begin
 * with '.', and sorts them without regard to case.
 */
#include "platform/NameCase.h"
#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <algorithm>
#include <windows.h>

namespace platform {

std::vector<std::string> listNames(const std::string& folder, const std::string& mask) {
    std::vector<std::string> names;
    if (mask.empty()) {
        return names;
    }
    std::string pattern = folder;
    // A backslash is added only when the folder does not already end in a separator or a drive
    // colon, e.g. "C:" and "*.txt" give "C:*.txt".
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/' &&
        pattern.back() != ':') {
        pattern += '\\';
    }
    pattern += mask;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(toWide(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        std::string name = toAnsi(data.cFileName);
        if (!name.empty() && name.front() != '.') {
            names.push_back(std::move(name));
        }
    } while (FindNextFileW(find, &data) != 0);
    FindClose(find);
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

} // namespace platform
