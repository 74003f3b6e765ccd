/*
 * Writes a TimeOfDay in the long time pattern through formatLongTimeOfDay, and reads the current
 * local time through util's clock and decoding functions.
 */
#include "dates/LongTime.h"

#include "dates/ShortDate.h"
#include "util/DateTime.h"

namespace dates {

std::string formatLongTime(const TimeOfDay& time) {
    return formatLongTimeOfDay(time.hour, time.minute, time.second);
}

TimeOfDay localTimeNow() {
    const util::DateTimeParts parts = util::decodeDateTime(util::now());
    return {parts.hour, parts.minute, parts.second};
}

} // namespace dates
