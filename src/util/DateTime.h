// Date-time values as the program keeps them: days since 30/12/1899 00:00, the time of day as
// the fraction. A negative value counts its whole days back from that date; its time of day is
// the absolute fraction.
#pragma once

#include <optional>
#include <string>

namespace util {

struct DateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool isLeapYear(int year);
// Whether the calendar date exists (years 1 to 9999).
bool isValidDate(int year, int month, int day);

// The value of a calendar date and time; empty when the date or the time does not exist.
std::optional<double> encodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                     int second = 0, int millisecond = 0);

// The calendar parts of a value, first rounded to the millisecond.
DateTimeParts decodeDateTime(double value);

// The whole days of a value (its date at 00:00).
double dateOf(double value);

// The local date and time of the machine, to the millisecond.
double now();

// "dd/mm/yyyy", "dd/mm/yyyy HH:mm" and "dd/mm/yyyy hh:nn:ss"; seconds and fractions are cut
// off, not rounded, once the value is rounded to the millisecond.
std::string formatDate(double value);
std::string formatDateTimeMinutes(double value);
std::string formatDateTimeSeconds(double value);

} // namespace util
