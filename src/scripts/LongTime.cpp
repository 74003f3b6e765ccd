/*
 * Takes the local time of day and formats it as HH:MM:SS with two-digit, zero-padded fields.
 */
#include "scripts/LongTime.h"

#include "util/DateTime.h"

#include <cstdio>

namespace scripts {

std::string formatLongTime(const TimeOfDay& time) {
    char text[16];
    // Example: hour 9, minute 5 and second 7 give "09:05:07".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

TimeOfDay localTimeNow() {
    const util::DateTimeParts parts = util::decodeDateTime(util::now());
    return {parts.hour, parts.minute, parts.second};
}

} // namespace scripts
