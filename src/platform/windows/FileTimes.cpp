/*
 * Reads and sets a file's last-write time as a util date-time double in local time, converting
 * through UTC with the time zone rules of the date concerned. Folders give no time, and setting
 * accepts only years 1980 to 2107.
 */
#include "platform/FileTimes.h"

#include "platform/windows/AnsiText.h"
#include "util/DateTime.h"

#include <windows.h>

namespace platform {

std::optional<double> fileModifiedTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // Both conversions must succeed; either failing gives no time at all.
    if (!FileTimeToSystemTime(&data.ftLastWriteTime, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return std::nullopt;
    return util::encodeDateTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                                local.wSecond, local.wMilliseconds);
}

bool setFileModifiedTime(const std::string& path, double value) {
    const util::DateTimeParts parts = util::decodeDateTime(value);
    if (value < 0 || parts.year < 1980 || parts.year > 2107)
        return false;
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(parts.year);
    local.wMonth = static_cast<WORD>(parts.month);
    local.wDay = static_cast<WORD>(parts.day);
    local.wHour = static_cast<WORD>(parts.hour);
    local.wMinute = static_cast<WORD>(parts.minute);
    // Seconds are rounded down to an even value, e.g. 59 becomes 58.
    local.wSecond = static_cast<WORD>(parts.second & ~1);
    SYSTEMTIME utc{};
    FILETIME written{};
    if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
        !SystemTimeToFileTime(&utc, &written))
        return false;
    // FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and the share flags let the open succeed
    // while others hold the file.
    const HANDLE file = CreateFileW(toWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Null creation and access times leave those two as they are.
    const bool done = SetFileTime(file, nullptr, nullptr, &written) != 0;
    CloseHandle(file);
    return done;
}

} // namespace platform
