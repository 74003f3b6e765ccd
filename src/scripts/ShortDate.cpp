/*
 * Formats and reads day-first short dates and gives today's local date. parseShortDate trims the
 * text, reads day, month and year with readNumber, each stopping at the next '/', and then checks
 * the day against the month's length from daysInMonth, which allows February 29 only in leap
 * years.
 */
#include "scripts/ShortDate.h"

#include "util/LineText.h"

#include <cstdio>
#include <ctime>

namespace scripts {

namespace {

bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The table is indexed from month 1, so month must be 1..12; parseShortDate checks that range
    // before this call is reached.
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// Reads the decimal digits of `text` from `pos` up to the next '/' or the end; false when there
// are none, too many, or something else is there.
bool readNumber(const std::string& text, std::size_t& pos, std::size_t maxDigits, int& value,
                std::size_t& digits) {
    value = 0;
    digits = 0;
    while (pos < text.size() && text[pos] != '/') {
        const char c = text[pos];
        if (c < '0' || c > '9' || digits == maxDigits) {
            return false;
        }
        value = value * 10 + (c - '0');
        ++digits;
        ++pos;
    }
    return digits > 0;
}

} // namespace

std::string formatShortDate(const CalendarDate& date) {
    char text[16];
    // Each field is cut to its printed width, so a year of 12345 prints as 2345.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day % 100, date.month % 100,
                  date.year % 10000);
    return text;
}

std::optional<CalendarDate> parseShortDate(const std::string& text) {
    const std::string trimmed = util::trimText(text);
    std::size_t pos = 0;
    std::size_t digits = 0;
    CalendarDate date;
    // A text that ends right after the day, such as "12", fails here before the separator is
    // skipped.
    if (!readNumber(trimmed, pos, 2, date.day, digits) || pos >= trimmed.size()) {
        return std::nullopt;
    }
    ++pos;
    if (!readNumber(trimmed, pos, 2, date.month, digits) || pos >= trimmed.size()) {
        return std::nullopt;
    }
    ++pos;
    // A further '/' after the year leaves pos short of the end and fails; "1/2/24" reads two year
    // digits and becomes 2024.
    if (!readNumber(trimmed, pos, 4, date.year, digits) || pos != trimmed.size() ||
        (digits != 2 && digits != 4)) {
        return std::nullopt;
    }
    if (digits == 2) {
        date.year += 2000;
    }
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > daysInMonth(date.year, date.month)) {
        return std::nullopt;
    }
    return date;
}

CalendarDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // Both calls fill a local tm; tm_year counts from 1900 and tm_mon from 0.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace scripts
