/*
 * Tests the translation of strftime forms into the d/M/y/H/h/m/s/tt pattern language, the
 * formatting and parsing of dates and times by such patterns, and the process-wide short-date and
 * long-time patterns. The pattern pair set by pinDatePatterns is shared by every later call in the
 * process. The pin test therefore checks the system defaults only under an empty or C locale,
 * switches to the US forms and checks them, then pins the day-first forms back so that later tests
 * see them.
 */
#include "dates/DatePattern.h"
#include "dates/ShortDate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using dates::CalendarDate;

// Literal text between fields becomes a quoted run, as the "h" of "%Hh%M" becomes 'h'; %T stands
// for the whole HH:mm:ss and %p becomes tt.
TEST(DatePattern, StrftimeFormsOfTheLocalesBecomePatterns) {
    EXPECT_EQ(dates::patternFromStrftime("%d/%m/%Y"), "dd/MM/yyyy"); // pt_BR
    EXPECT_EQ(dates::patternFromStrftime("%m/%d/%y"), "MM/dd/yy");   // C, en_US
    EXPECT_EQ(dates::patternFromStrftime("%Y-%m-%d"), "yyyy-MM-dd");
    EXPECT_EQ(dates::patternFromStrftime("%d.%m.%Y"), "dd.MM.yyyy"); // de_DE
    EXPECT_EQ(dates::patternFromStrftime("%H:%M:%S"), "HH:mm:ss");
    EXPECT_EQ(dates::patternFromStrftime("%T"), "HH:mm:ss");
    EXPECT_EQ(dates::patternFromStrftime("%I:%M:%S %p"), "hh:mm:ss tt");
    EXPECT_EQ(dates::patternFromStrftime("%Hh%M"), "HH'h'mm");
}

TEST(DatePattern, DatesWrittenAndReadByPattern) {
    struct Case {
        const char* pattern;
        CalendarDate date;
        const char* text;
    };
    // Each case must work both ways: formatting the date gives the text, and parsing the text
    // gives the date back. A single d or M writes no leading zero ("3.2.2026"), and a quoted run
    // such as 'de' is matched literally.
    const Case cases[] = {
        {"dd/MM/yyyy", {2016, 4, 12}, "12/04/2016"},
        {"MM/dd/yy", {2016, 4, 12}, "04/12/16"},
        {"yyyy-MM-dd", {2026, 12, 1}, "2026-12-01"},
        {"d.M.yyyy", {2026, 2, 3}, "3.2.2026"},
        {"dd'de'MM'de'yyyy", {2024, 2, 29}, "29de02de2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(dates::formatDateByPattern(c.date, c.pattern), c.text);
        EXPECT_EQ(dates::parseDateByPattern(c.text, c.pattern), c.date);
    }
    // The pattern decides field order, so the same text read month-first gives December 4. A 13 in
    // the month field is rejected rather than swapped, and separators that differ from the pattern
    // give nullopt.
    EXPECT_EQ(dates::parseDateByPattern("12/04/2016", "MM/dd/yyyy"), (CalendarDate{2016, 12, 4}));
    EXPECT_EQ(dates::parseDateByPattern("13/04/2016", "MM/dd/yyyy"), std::nullopt);
    EXPECT_EQ(dates::parseDateByPattern("2016-04-12", "dd/MM/yyyy"), std::nullopt);
    EXPECT_EQ(dates::formatTimeByPattern(7, 5, 9, "HH:mm:ss"), "07:05:09");
    // h is the 12-hour clock with no leading zero, so hour 15 becomes 3 and tt gives PM.
    EXPECT_EQ(dates::formatTimeByPattern(15, 5, 9, "h:mm:ss tt"), "3:05:09 PM");
}

// The formats follow the system's; a machine without a locale set gets the Brazilian ones.
TEST(DatePattern, SystemFormatsAndTheirPin) {
    // An unset or empty LC_ALL, "C", or any value starting with "C." counts as no locale; only
    // then are the default patterns known.
    const char* lcAll = std::getenv("LC_ALL");
    if (lcAll == nullptr || *lcAll == '\0' || std::string(lcAll) == "C" ||
        std::string(lcAll).rfind("C.", 0) == 0) {
        EXPECT_EQ(dates::shortDatePattern(), "dd/MM/yyyy");
        EXPECT_EQ(dates::longTimePattern(), "HH:mm:ss");
    }
    dates::pinDatePatterns("MM/dd/yyyy", "hh:mm:ss tt");
    EXPECT_EQ(dates::formatShortDate({2016, 4, 12}), "04/12/2016");
    EXPECT_EQ(dates::parseShortDate("04/12/2016"), (CalendarDate{2016, 4, 12}));
    EXPECT_EQ(dates::formatLongTimeOfDay(13, 2, 3), "01:02:03 PM");
    // Restores the day-first pins, so tests that run after this one in the same process still
    // format dd/MM/yyyy.
    dates::pinDatePatterns("dd/MM/yyyy", "HH:mm:ss");
    EXPECT_EQ(dates::formatShortDate({2016, 4, 12}), "12/04/2016");
    EXPECT_EQ(dates::formatLongTimeOfDay(13, 2, 3), "13:02:03");
}

} // namespace
