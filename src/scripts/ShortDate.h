// Dates in the system's short date format, the day-first dd/mm/yyyy of a Brazilian setting.
#pragma once

#include <compare>
#include <optional>
#include <string>

namespace scripts {

struct CalendarDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    auto operator<=>(const CalendarDate&) const = default;
};

// "dd/mm/yyyy" with leading zeros.
std::string formatShortDate(const CalendarDate& date);

// Reads day/month/year separated by "/", blanks around the text allowed; day and month of one or
// two digits, year of four digits or of two (taken as 20yy). Empty for anything else, and for a
// day that the month does not have.
std::optional<CalendarDate> parseShortDate(const std::string& text);

// Today's date on the local clock.
CalendarDate localToday();

} // namespace scripts
