/*
 * Checks the date-time helpers, which hold a moment as a double. Its whole part counts days from
 * 30/12/1899 and its fraction is the time of day. The tests cover encoding and the refusal of
 * impossible dates and times, decoding back into parts, and dd/mm/yyyy rendering with millisecond
 * rounding. They also cover values outside the calendar, the clock and dropping the time.
 */
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Dereferences the optional unchecked, so it is only given dates that exist.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *util::encodeDateTime(y, mo, d, h, mi, s, ms);
}

// One millisecond as a fraction of a day of 86,400,000 ms.
constexpr double oneMs = 1.0 / 86'400'000.0;

TEST(DateTime, EncodesDaysFromTheZeroDate) {
    EXPECT_EQ(at(1899, 12, 30), 0.0);
    EXPECT_EQ(at(1899, 12, 31, 6), 1.25);
    EXPECT_EQ(at(1900, 3, 1), 61.0);
    EXPECT_EQ(at(2000, 1, 1), 36526.0);
    EXPECT_EQ(at(1899, 12, 29, 6), -1.25); // before the zero date the time still counts forward
    EXPECT_EQ(at(1, 1, 1), -693593.0);
}

TEST(DateTime, RefusesDatesAndTimesThatDoNotExist) {
    EXPECT_TRUE(util::encodeDateTime(2024, 2, 29).has_value());
    EXPECT_FALSE(util::encodeDateTime(2023, 2, 29).has_value());
    EXPECT_FALSE(util::encodeDateTime(1900, 2, 29).has_value());
    EXPECT_TRUE(util::encodeDateTime(2000, 2, 29).has_value());
    EXPECT_FALSE(util::encodeDateTime(0, 1, 1).has_value());
    EXPECT_FALSE(util::encodeDateTime(2021, 4, 31).has_value());
    EXPECT_FALSE(util::encodeDateTime(2021, 13, 1).has_value());
    EXPECT_FALSE(util::encodeDateTime(2021, 1, 1, 24).has_value());
    EXPECT_FALSE(util::encodeDateTime(2021, 1, 1, 0, 60).has_value());
}

TEST(DateTime, DecodeRoundTripsEveryPart) {
    const util::DateTimeParts p = util::decodeDateTime(at(2021, 3, 15, 10, 42, 59, 123));
    EXPECT_EQ(p.year, 2021);
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.day, 15);
    EXPECT_EQ(p.hour, 10);
    EXPECT_EQ(p.minute, 42);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.millisecond, 123);
}

TEST(DateTime, RendersWithMillisecondRoundingThenTruncation) {
    const double t = at(2021, 3, 15, 10, 42, 59);
    struct Case {
        double value;
        const char* minutes;
        const char* seconds;
    } cases[] = {
        {t, "15/03/2021 10:42", "15/03/2021 10:42:59"},
        {t + 999 * oneMs, "15/03/2021 10:42", "15/03/2021 10:42:59"},   // fraction cut off
        {t + 999.6 * oneMs, "15/03/2021 10:43", "15/03/2021 10:43:00"}, // rounds to next second
        {at(2021, 12, 31, 23, 59, 59) + 999.7 * oneMs, "01/01/2022 00:00", "01/01/2022 00:00:00"},
        {0.0, "30/12/1899 00:00", "30/12/1899 00:00:00"},
        {at(1900, 1, 1, 1), "01/01/1900 01:00", "01/01/1900 01:00:00"},
        // A negative value: whole days towards zero, the time of the absolute fraction.
        {-(3599.0 / 86400.0), "30/12/1899 00:59", "30/12/1899 00:59:59"},
        {-1.25, "29/12/1899 06:00", "29/12/1899 06:00:00"},
    };
    // The minutes form cuts the seconds off rather than rounding them. So 10:42:59 shows 10:42,
    // and only a carry from the millisecond rounding moves the minute.
    for (const Case& c : cases) {
        EXPECT_EQ(util::formatDateTimeMinutes(c.value), c.minutes) << c.seconds;
        EXPECT_EQ(util::formatDateTimeSeconds(c.value), c.seconds);
    }
    EXPECT_EQ(util::formatDate(t), "15/03/2021");
    // The year is padded to four digits.
    EXPECT_EQ(util::formatDate(at(5, 7, 4)), "04/07/0005");
}

TEST(DateTime, ValuesBeyondTheCalendarDoNotCrash) {
    // Too large and NaN values both render as the zero date.
    EXPECT_EQ(util::formatDate(1e300), "30/12/1899");
    EXPECT_EQ(util::formatDate(std::nan("")), "30/12/1899");
}

TEST(DateTime, NowIsTodayAndDateOfDropsTheTime) {
    const double now = util::now();
    EXPECT_GT(now, at(2020, 1, 1));
    EXPECT_LT(now, at(2200, 1, 1));
    // The time is cut off, not rounded: 23:59:59 stays on the 15th.
    EXPECT_EQ(util::dateOf(at(2021, 3, 15, 23, 59, 59)), at(2021, 3, 15));
    const double second = util::now();
    EXPECT_GE(second, now);
    // Two reads of the clock differ by less than a minute, expressed in days as 60/86400.
    EXPECT_LT(second - now, 60.0 / 86400.0);
}

} // namespace
