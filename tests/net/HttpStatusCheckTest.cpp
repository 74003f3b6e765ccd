#include "net/HttpStatusCheck.h"

#include "PythonServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A server that accepts the connection and never answers: the check gives up at its limit, and
// the caller's idle function runs all the while, so a window keeps painting.
TEST(HttpStatusCheck, SilentServerKeepsIdleRunningUntilTheLimit) {
    PythonServer silent(DAU_SILENT_SERVER, {"5080"});
    const std::vector<std::string> address = silent.stateLines("address");
    ASSERT_EQ(address.size(), 1u);
    int idles = 0;
    Clock::duration longestGap{};
    Clock::time_point last = Clock::now();
    const auto start = Clock::now();

    const long status =
        net::httpStatusCode("http://" + address[0] + ":5080/Servidor.exe", "teste", 2, [&] {
            const auto now = Clock::now();
            longestGap = std::max(longestGap, now - last);
            last = now;
            ++idles;
        });

    const auto took = Clock::now() - start;
    EXPECT_EQ(status, 0);
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_GE(idles, 6);
    // Slices of at most 250 ms; a gap of seconds would be a frozen window.
    EXPECT_LT(longestGap, std::chrono::milliseconds(2000));
}

} // namespace
