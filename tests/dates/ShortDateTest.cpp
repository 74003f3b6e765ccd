/*
 * Checks formatShortDate and parseShortDate under the dd/MM/yyyy pattern. Output is zero-padded,
 * while input may have one-digit fields, a two-digit year and surrounding blanks. Impossible
 * dates, other separators and the wrong number of fields are refused. Each test pins the pattern
 * first because it is process-wide state that another test may have changed.
 */
#include "dates/ShortDate.h"

#include <gtest/gtest.h>

namespace {

using dates::CalendarDate;

TEST(ShortDate, FormatsDayFirstWithLeadingZeros) {
    dates::pinDatePatterns("dd/MM/yyyy", "HH:mm:ss");
    EXPECT_EQ(dates::formatShortDate({2016, 4, 12}), "12/04/2016");
    EXPECT_EQ(dates::formatShortDate({2026, 12, 1}), "01/12/2026");
}

TEST(ShortDate, ParsesDayFirst) {
    dates::pinDatePatterns("dd/MM/yyyy", "HH:mm:ss");
    struct Case {
        const char* text;
        std::optional<CalendarDate> date;
    };
    // "29/02/2023" fails because 2023 is not a leap year, "31/04/2016" because April has 30 days,
    // and "12/04/201" because a three-digit year is neither two nor four digits; "05/06/16" reads
    // as 2016.
    const Case cases[] = {
        {"12/04/2016", CalendarDate{2016, 4, 12}},
        {"1/4/2016", CalendarDate{2016, 4, 1}},
        {" 29/02/2024 ", CalendarDate{2024, 2, 29}},
        {"05/06/16", CalendarDate{2016, 6, 5}},
        {"29/02/2023", std::nullopt},
        {"31/04/2016", std::nullopt},
        {"12/13/2016", std::nullopt},
        {"00/04/2016", std::nullopt},
        {"12/04/201", std::nullopt},
        {"12/04/20161", std::nullopt},
        {"12-04-2016", std::nullopt},
        {"12/04", std::nullopt},
        {"12/04/2016/1", std::nullopt},
        {"12//2016", std::nullopt},
        {"2016/04/12", std::nullopt},
        {"10.0.0.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dates::parseShortDate(c.text), c.date);
    }
}

TEST(ShortDate, FormattedDateReadsBack) {
    // No pin here: whatever pattern is current, parsing must read back what formatting wrote,
    // including a leap day and the last day of a year.
    for (const CalendarDate d :
         {CalendarDate{2016, 4, 12}, CalendarDate{1999, 12, 31}, CalendarDate{2024, 2, 29}}) {
        EXPECT_EQ(dates::parseShortDate(dates::formatShortDate(d)), d);
    }
}

} // namespace
