// Times of day in the system's long time format (see ShortDate.h), the HH:mm:ss of a Brazilian
// setting.
#pragma once

#include <string>

namespace dates {

struct TimeOfDay {
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59
};

// The time in the system's long time format ("13:02:03" under pt_BR).
std::string formatLongTime(const TimeOfDay& time);

// The time of day on the local clock.
TimeOfDay localTimeNow();

} // namespace dates
