// The script server's address: configured at build time, cached for the day, or asked of the
// address-resolution service.
#pragma once

#include "dates/ShortDate.h"

#include <functional>
#include <string>

// The script server's address in plain text, or empty.
std::string ScriptServerAddress();

// The script server's address in scrambled form. Never fails: the process cache, then a day cache
// file written today in the current folder, then the resolution service (up to 3 s to connect and
// 3 s for the answer), and last a fallback build constant chosen by today's date.
std::string ResolveServerAddress();

// Seams for tests; production code never calls them.
namespace scriptserver::HostTest {
// Ask the resolution service at `host`:`port` instead of the build constant on port 80.
void setResolutionServiceForTests(const std::string& host, int port);
// Take "today" from `today` instead of the local clock; an empty function restores the clock.
void setTodayForTests(std::function<dates::CalendarDate()> today);
// Forget the address kept for the rest of the run.
void resetAddressCacheForTests();
} // namespace scriptserver::HostTest
