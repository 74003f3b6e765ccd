// Dates and times written and read by a pattern in the Windows form of the system's formats:
// d, dd, M, MM, yy, yyyy, H, HH, h, hh, m, mm, s, ss, tt, 'quoted text', any other character as
// itself. The C library's strftime form ("%d/%m/%Y") is turned into it first.
#pragma once

#include <optional>
#include <string>

namespace dates {

struct CalendarDate;

// "%d/%m/%Y" → "dd/MM/yyyy"; "%T" → "HH:mm:ss"; other characters kept (quoted when they are
// letters of the pattern form).
std::string patternFromStrftime(const std::string& format);

// The date by the pattern; time fields of a date pattern are written as 0.
std::string formatDateByPattern(const CalendarDate& date, const std::string& pattern);

// Reads a date written by the pattern, blanks around it allowed: day and month of one or two
// digits, a year of four digits or of two (taken as 20yy). Empty for anything else, and for a day
// that the month does not have.
std::optional<CalendarDate> parseDateByPattern(const std::string& text, const std::string& pattern);

// The time of day by the pattern ("tt" gives "AM"/"PM").
std::string formatTimeByPattern(int hour, int minute, int second, const std::string& pattern);

} // namespace dates
