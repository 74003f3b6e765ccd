// "linux_ip_guardado" in the current folder: the script server's address as the resolution
// service gave it, with the day it was obtained.
#pragma once

#include "dates/ShortDate.h"

#include <optional>
#include <string>

namespace scriptserver {

inline constexpr const char* kDayCacheFileName = "linux_ip_guardado";

struct DayCacheLines {
    std::string date;    // line 1, short date format
    std::string address; // line 2, scrambled
};

// The first two lines of the file (found without regard to letter case); empty when there is no
// such file or it cannot be read. A missing line reads as empty text.
std::optional<DayCacheLines> readDayCacheFile();

// Replaces the file with `date` and `address`, lines ended by CR LF. The new content is written
// beside it and moved into place whole, so an interrupted write never leaves half a file. False
// when it cannot be written; the cache is then simply not kept.
bool writeDayCacheFile(const dates::CalendarDate& date, const std::string& address);

} // namespace scriptserver
