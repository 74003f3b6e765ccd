// The routines of the service-file distribution: the machine's identifier, the reachability check
// of a download address, and the date literal written into the local database.
#pragma once

#include "dates/ShortDate.h"

#include <functional>
#include <optional>
#include <string>

namespace servicefile {

// Volume serial number of the drive `letter` (on POSIX: the root file system's id) as eight
// upper-case hexadecimal digits; "00000000" when the system cannot tell.
std::string SERIAL_HD(const std::string& letter);

// Agent name of the reachability check.
inline constexpr const char* kChecaUrlAgent = "InetURL:/1.0";

// Whether `url` answers 200 or 302 to a GET (no redirect followed, no cached answer). An address
// whose lower-cased form does not contain "http://" is checked with "http://" put in front.
// `idle` runs while the answer is awaited, so that the window keeps painting.
bool CHECA_URL(const std::string& url, const std::function<void()>& idle = {});
// The address CHECA_URL asks for.
std::string checaUrlAddress(const std::string& url);

// The date as the quoted month-first literal 'mm/dd/yyyy' of the local database.
std::string DATA_SQL(const dates::CalendarDate& date);

// A date as the database clients give it ("yyyy-mm-dd", optionally followed by a time) or in the
// system's short date format; empty for anything else and for a day that does not exist.
std::optional<dates::CalendarDate> readSqlDate(const std::string& text);

} // namespace servicefile
