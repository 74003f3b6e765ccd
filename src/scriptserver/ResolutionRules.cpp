#include "scriptserver/ResolutionRules.h"

#include "util/LineText.h"

namespace scriptserver {

std::string resolutionRequestUrl(const std::string& host, int port) {
    std::string url = "http://" + host;
    if (port != 0) {
        url += ":" + std::to_string(port);
    }
    return url + "/ip_url_clip.php?ipxx=" + host;
}

std::optional<std::string> acceptedServiceAnswer(const net::HttpResponse& response) {
    if (!response.answered || response.status != 200) {
        return std::nullopt;
    }
    const std::size_t colon = response.body.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    std::string value = util::trimText(response.body.substr(colon + 1));
    if (value.size() < 4) {
        return std::nullopt;
    }
    // A line break inside would be read back from the day cache as another line; no address
    // holds a control character.
    for (const char c : value) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return std::nullopt;
        }
    }
    return value;
}

const char* fallbackAddress(const dates::CalendarDate& today, const char* before,
                            const char* from) {
    return today < kFallbackSwitchDate ? before : from;
}

} // namespace scriptserver
