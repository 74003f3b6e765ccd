/*
 * Checks the rules behind the script server's address: the request URL, which HTTP answers give an
 * address, which fallback applies on a given day, and the deployment constants. Each rule is a
 * plain function of its inputs, so the responses are built by hand rather than fetched from a
 * server.
 */
#include "scriptserver/ResolutionRules.h"
#include "util/DeploymentConstants.h"

#include <gtest/gtest.h>

namespace {

// Port 0 leaves the port out of the URL, and any other port follows a colon. The host is also sent
// as the ipxx query value.
TEST(ResolutionRules, RequestAsksForTheServiceOwnName) {
    EXPECT_EQ(scriptserver::resolutionRequestUrl("ip.quorvel.com.br", 0),
              "http://ip.quorvel.com.br/ip_url_clip.php?ipxx=ip.quorvel.com.br");
    EXPECT_EQ(scriptserver::resolutionRequestUrl("127.0.0.1", 8123),
              "http://127.0.0.1:8123/ip_url_clip.php?ipxx=127.0.0.1");
}

// An answer counts only when it was answered with status 200 and holds a colon. The text after the
// first colon is trimmed of spaces, tabs and line ends at both ends. It must then have at least
// four characters and no control character below DEL, which is allowed.
TEST(ResolutionRules, AcceptsOnlyStatus200WithFourCharactersAfterTheColon) {
    struct Case {
        bool answered;
        long status;
        std::string body;
        std::optional<std::string> value;
    };
    // The NUL case needs the explicit length 8, since the literal alone would stop at the NUL. The
    // \x01 literal is split so the escape does not absorb the following digits.
    const Case cases[] = {
        {true, 200, "ip:4567", "4567"},
        {true, 200, "ip:  4>;<:ED  \r\n", "4>;<:ED"},
        {true, 200, "a:b:cdef", "b:cdef"},
        {true, 200, ":\t12 34\t", "12 34"},
        {true, 200, "ip:456", std::nullopt},
        {true, 200, "ip:  4  ", std::nullopt},
        {true, 200, "ip:", std::nullopt},
        {true, 200, "4>;<=ED no colon", std::nullopt},
        {true, 500, "ip:45678", std::nullopt},
        {true, 301, "ip:45678", std::nullopt},
        {false, 0, "", std::nullopt},
        // A line break or any other control character inside is no address: it would be read
        // back from the day cache as another line.
        {true, 200, "ip:4567\r\n8.8.8.8", std::nullopt},
        {true, 200, "ip:45\n67", std::nullopt},
        {true, 200,
         std::string("ip:45\0"
                     "67",
                     8),
         std::nullopt},
        {true, 200,
         "ip:45\x01"
         "67",
         std::nullopt},
        {true, 200, "ip:4>\x7F;<", "4>\x7F;<"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const net::HttpResponse r{c.answered, c.status, c.body};
        EXPECT_EQ(scriptserver::acceptedServiceAnswer(r), c.value);
    }
}

// The first address applies to days before the cutoff and the second from the cutoff day on,
// inclusive. Whole dates are compared, so an earlier year with a later month still gets the first.
TEST(ResolutionRules, SecondFallbackFromTwelfthOfApril2016) {
    const char* before = "before";
    const char* from = "from";
    EXPECT_EQ(scriptserver::fallbackAddress({2016, 4, 11}, before, from), before);
    EXPECT_EQ(scriptserver::fallbackAddress({2015, 12, 31}, before, from), before);
    EXPECT_EQ(scriptserver::fallbackAddress({2016, 4, 12}, before, from), from);
    EXPECT_EQ(scriptserver::fallbackAddress({2026, 1, 1}, before, from), from);
}

// Each of the four scrambled values must be non-empty and start with a decimal digit. Only the
// first character is checked, and the host need only be non-empty.
TEST(DeploymentConstants, ScrambledValuesStartWithTheirDigit) {
    for (const char* value :
         {ScriptServerUser, ScriptServerPassword, ScriptServerFallback1, ScriptServerFallback2}) {
        ASSERT_NE(value[0], '\0');
        EXPECT_TRUE(value[0] >= '0' && value[0] <= '9') << value;
    }
    EXPECT_NE(ResolutionServiceHost[0], '\0');
}

} // namespace
