// The pure rules of the script server's address resolution: the request to the service, which
// answers count, and which fallback applies on a given day.
#pragma once

#include "dates/ShortDate.h"
#include "net/HttpGet.h"

#include <optional>
#include <string>

namespace scriptserver {

// The request to the resolution service at `host`: plain HTTP, asking for the address of the
// very name under which the service is reached. Port 0 means the default port 80.
std::string resolutionRequestUrl(const std::string& host, int port);

// The address in a service answer: accepted only for status 200 and a body holding ":"; the text
// after the first ":", blanks and control characters around it removed, of 4 characters or more,
// and no control character (below 0x20) left inside.
std::optional<std::string> acceptedServiceAnswer(const net::HttpResponse& response);

// Day from which the second fallback address applies: 12 April 2016.
inline constexpr dates::CalendarDate kFallbackSwitchDate{2016, 4, 12};

// The scrambled fallback address for `today`: `before` until the switch date, `from` after.
const char* fallbackAddress(const dates::CalendarDate& today, const char* before, const char* from);

} // namespace scriptserver
