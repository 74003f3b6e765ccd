// The long time of the script-failure report follows the system's long time format.
#include "dates/LongTime.h"
#include "dates/ShortDate.h"

#include <gtest/gtest.h>

namespace {

TEST(LongTime, FollowsTheSystemsLongTimeFormat) {
    dates::pinDatePatterns("dd/MM/yyyy", "HH:mm:ss");
    EXPECT_EQ(dates::formatLongTime({13, 2, 3}), "13:02:03");
    EXPECT_EQ(dates::formatLongTime({0, 0, 0}), "00:00:00");
    dates::pinDatePatterns("MM/dd/yyyy", "h:mm:ss tt");
    EXPECT_EQ(dates::formatLongTime({13, 2, 3}), "1:02:03 PM");
    dates::pinDatePatterns("dd/MM/yyyy", "HH:mm:ss");
}

} // namespace
