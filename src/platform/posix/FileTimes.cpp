/*
 * Reads and sets a file's modification time as a util date-time double in local time, finding the
 * file through findPath so a name in another letter case still resolves. Setting accepts only
 * years 1980 to 2107 and changes nothing but the modification time.
 */
#include "platform/FileTimes.h"

#include "platform/Platform.h"
#include "util/DateTime.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

std::optional<double> fileModifiedTime(const std::string& path) {
    const auto found = findPath(path);
    struct stat info {};
    if (!found || stat(found->c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return std::nullopt;
    std::tm local{};
    if (!localtime_r(&info.st_mtim.tv_sec, &local))
        return std::nullopt;
    // A leap second reported as 60 is clamped to 59, so the encoder always gets a valid second.
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return util::encodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, second,
                                static_cast<int>(info.st_mtim.tv_nsec / 1'000'000));
}

bool setFileModifiedTime(const std::string& path, double value) {
    const util::DateTimeParts parts = util::decodeDateTime(value);
    if (value < 0 || parts.year < 1980 || parts.year > 2107)
        return false;
    const auto found = findPath(path);
    if (!found)
        return false;
    std::tm local{};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    // Clearing the low bit rounds down to an even second, e.g. 37 becomes 36.
    local.tm_sec = parts.second & ~1;
    local.tm_isdst = -1; // let the zone rules of that date decide
    const std::time_t stamp = std::mktime(&local);
    if (stamp == static_cast<std::time_t>(-1))
        return false;
    // Only the modification time changes, as SetFileTime with a last-write time alone does.
    const timespec times[2] = {{0, UTIME_OMIT}, {stamp, 0}};
    return utimensat(AT_FDCWD, found->c_str(), times, 0) == 0;
}

} // namespace platform
