/*
 * Converts between the program's day-count date-time values and calendar parts: encodeDateTime
 * checks the parts and turns them into days from 30/12/1899 plus a fraction of the day,
 * decodeDateTime rounds a value to the millisecond and splits it back, and the formatters print
 * decoded parts. Both directions pass through a day count from 01/01/1970 shifted by zeroDate. now
 * reads the platform's local clock and encodes it.
 */
#include "util/DateTime.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace util {

namespace {

constexpr std::int64_t msPerDay = 86'400'000;

// Days from 01/01/1970 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls at a year's end; January and February
    // belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March maps to month 0, so 01/03 is day 0; January maps to 10,
    // and (153*10+2)/5 = 306 makes 01/01 day 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the count from 01/03 of year 0 to 01/01/1970.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: the year within the 400-year era is recovered with corrections for
// the 4-, 100- and 400-year cycles, then the March-based month and day; mp 10 and 11 are January
// and February, which belong to the following year, hence the +1 on year.
void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 30/12/1899 counted from 01/01/1970.
constexpr std::int64_t zeroDate = daysFromCivil(1899, 12, 30);

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string fourDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", value);
    return text;
}

} // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// February gets a 29th day only in leap years, so 29/02/1900 is rejected: 1900 divides by 100 but
// not by 400.
bool isValidDate(int year, int month, int day) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const int length = lengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    return day <= length;
}

std::optional<double> encodeDateTime(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond) {
    // Seconds stop at 59, so a leap second cannot be encoded.
    if (!isValidDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        return std::nullopt;
    // 01/01/1900 is 2 days after 30/12/1899, so at 12:00 the value is 2.5.
    const auto days = static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - zeroDate);
    // 06:00 is 21 600 000 of the 86 400 000 ms of a day, a fraction of 0.25; on 29/12/1899 (days
    // -1) the value becomes -1.25.
    const double fraction =
        static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) /
        static_cast<double>(msPerDay);
    // Before the zero date the fraction still counts forward within the day.
    return days < 0 ? days - fraction : days + fraction;
}

DateTimeParts decodeDateTime(double value) {
    DateTimeParts parts;
    // Beyond 31/12/9999 no calendar date exists; such a value reads as the zero date.
    if (!std::isfinite(value) || std::fabs(value) > 2'958'466.0)
        return parts;
    // The remainder keeps the sign of total and is made positive, following the negative-value
    // rule: -1.25 gives total -108 000 000, days -1 and 21 600 000 ms, that is 06:00 on
    // 29/12/1899.
    const auto total = std::llround(value * static_cast<double>(msPerDay));
    const std::int64_t days = total / msPerDay; // towards zero
    std::int64_t ms = std::llabs(total % msPerDay);
    civilFromDays(zeroDate + days, parts.year, parts.month, parts.day);
    parts.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    parts.second = static_cast<int>(ms % 60);
    ms /= 60;
    parts.minute = static_cast<int>(ms % 60);
    parts.hour = static_cast<int>(ms / 60);
    return parts;
}

double dateOf(double value) {
    return std::trunc(value);
}

// The encoded result is dereferenced directly, so the clock's parts must be in range; on POSIX a
// leap second is first clamped to 59.
double now() {
#ifdef _WIN32
    SYSTEMTIME t;
    GetLocalTime(&t);
    return *encodeDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
                           t.wMilliseconds);
#else
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    std::tm local{};
    localtime_r(&clock.tv_sec, &local);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec; // a leap second
    return *encodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                           local.tm_min, second, static_cast<int>(clock.tv_nsec / 1'000'000));
#endif
}

// Two-digit day and month and four-digit year; years below 1000 are zero-padded, e.g. 0800.
std::string formatDate(double value) {
    const DateTimeParts p = decodeDateTime(value);
    return twoDigits(p.day) + "/" + twoDigits(p.month) + "/" + fourDigits(p.year);
}

std::string formatDateTimeMinutes(double value) {
    const DateTimeParts p = decodeDateTime(value);
    return twoDigits(p.day) + "/" + twoDigits(p.month) + "/" + fourDigits(p.year) + " " +
           twoDigits(p.hour) + ":" + twoDigits(p.minute);
}

// The value is decoded twice, once inside formatDateTimeMinutes and once here for the seconds;
// both round the same value the same way, so the parts agree.
std::string formatDateTimeSeconds(double value) {
    const DateTimeParts p = decodeDateTime(value);
    return formatDateTimeMinutes(value) + ":" + twoDigits(p.second);
}

} // namespace util
