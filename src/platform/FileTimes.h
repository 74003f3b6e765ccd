// Last-modification times of files as local date-times (days since 30/12/1899, time as fraction).
#pragma once

#include <optional>
#include <string>

namespace platform {

// The last-modification time of the file at `path` in local time; empty when there is no such
// file (a folder does not count). On POSIX the path is found without regard to letter case.
std::optional<double> fileModifiedTime(const std::string& path);

// Sets the last-modification time of the file at `path` to the local date-time `value`, as a file
// date-time holds it: seconds rounded down to an even number, milliseconds dropped, years 1980 to
// 2107 only. False when the value is outside that range or the system refuses.
bool setFileModifiedTime(const std::string& path, double value);

} // namespace platform
