// Dates in the system's short date format (and times in its long time format): on Windows the
// user's LOCALE_SSHORTDATE / LOCALE_STIMEFORMAT, elsewhere the LC_TIME locale's D_FMT / T_FMT.
// Where no locale is set (C or POSIX) the Brazilian forms dd/MM/yyyy and HH:mm:ss apply, as on
// the machines the program serves.
#pragma once

#include <compare>
#include <optional>
#include <string>

namespace dates {

struct CalendarDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    auto operator<=>(const CalendarDate&) const = default;
};

// The system's short date pattern and long time pattern, in the Windows form ("dd/MM/yyyy",
// "HH:mm:ss"; see DatePattern.h), read once per process unless pinned.
std::string shortDatePattern();
std::string longTimePattern();

// Pins both patterns for the rest of the process (tests); empty texts go back to the system's.
void pinDatePatterns(const std::string& shortDate, const std::string& longTime);

// The date in the system's short date format ("dd/mm/yyyy" with leading zeros under pt_BR).
std::string formatShortDate(const CalendarDate& date);

// Reads a date in the system's short date format, blanks around the text allowed; day and month
// of one or two digits, year of four digits or of two (taken as 20yy). Empty for anything else,
// and for a day that the month does not have.
std::optional<CalendarDate> parseShortDate(const std::string& text);

// The time of day in the system's long time format ("HH:mm:ss" under pt_BR).
std::string formatLongTimeOfDay(int hour, int minute, int second);

// Today's date on the local clock.
CalendarDate localToday();

} // namespace dates
