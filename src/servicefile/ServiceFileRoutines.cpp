/*
 * Standalone helpers of the service-file distribution with no shared state. They build a machine
 * identifier from the volume serial, check whether a download address answers over HTTP, and
 * convert dates to and from the forms the databases use.
 */
#include "servicefile/ServiceFileRoutines.h"

#include "net/HttpStatusCheck.h"
#include "platform/Platform.h"
#include "util/DateTime.h"

#include <cstdio>

namespace servicefile {

std::string SERIAL_HD(const std::string& letter) {
    const std::optional<std::uint32_t> serial = platform::volumeSerial(letter + ":\\");
    char text[9] = {};
    // For example, serial 0x1A2B prints as 00001A2B.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(serial.value_or(0)));
    return text;
}

std::string checaUrlAddress(const std::string& url) {
    std::string lower = url;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower.find("http://") == std::string::npos ? "http://" + url : url;
}

bool CHECA_URL(const std::string& url, const std::function<void()>& idle) {
    const long status = net::httpStatusCode(checaUrlAddress(url), kChecaUrlAgent, 30, idle);
    // 302 counts as reachable because redirects are not followed.
    return status == 200 || status == 302;
}

std::string DATA_SQL(const dates::CalendarDate& date) {
    char text[32] = {};
    // Month first: 5 March 2024 gives '03/05/2024'.
    std::snprintf(text, sizeof text, "'%02d/%02d/%04d'", date.month, date.day, date.year);
    return text;
}

std::optional<dates::CalendarDate> readSqlDate(const std::string& text) {
    const auto digitsAt = [&text](std::size_t from, std::size_t count, int& value) {
        value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (i >= text.size() || text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    dates::CalendarDate date;
    // "2024-03-05", "2024-03-05 10:00" and "2024-03-05T10:00" match; "2024-3-5" fails the digit
    // checks and is tried in the short date format.
    if (digitsAt(0, 4, date.year) && text.size() >= 10 && text[4] == '-' &&
        digitsAt(5, 2, date.month) && text[7] == '-' && digitsAt(8, 2, date.day) &&
        (text.size() == 10 || text[10] == ' ' || text[10] == 'T')) {
        // "2023-02-29" matches the pattern but is refused here, without trying the short date
        // format.
        if (util::isValidDate(date.year, date.month, date.day))
            return date;
        return std::nullopt;
    }
    return dates::parseShortDate(text);
}

} // namespace servicefile
