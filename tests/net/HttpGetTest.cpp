/*
 * Checks net::httpGet against a local test server: each case sets what the server answers, then
 * asserts on the returned answered flag, status and body. A refused connection must end without
 * the wait a silent server gets. A silent server must be given up on between about 2.5 and 7.5
 * seconds.
 */
#include "net/HttpGet.h"

#include "ClosedPort.h"
#include "HttpTestServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time in seconds as a double, taken on the steady clock so that changes to the system clock
// cannot move the timing bounds.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(HttpGet, DeliversStatusAndBodyWithOrWithoutLength) {
    HttpTestServer server;
    struct Case {
        int status;
        const char* body;
        bool noLength;
    };
    // The server keeps every request path, so four cases leave four entries. The empty 404 body
    // shows that an error status still counts as answered.
    for (const Case& c : {Case{200, "ip: 10.1.2.3", false}, Case{200, "closed by the server", true},
                          Case{500, "erro interno", false}, Case{404, "", false}}) {
        SCOPED_TRACE(c.body);
        server.answer(c.status, c.body, 0, c.noLength);
        const net::HttpResponse r = net::httpGet(server.url("/x?y=z"));
        EXPECT_TRUE(r.answered);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
    }
    EXPECT_EQ(server.requests().size(), 4u);
    EXPECT_EQ(server.requests().front(), "/x?y=z");
}

TEST(HttpGet, RefusedConnectionIsNoAnswer) {
    const auto start = Clock::now();
    const net::HttpResponse r = net::httpGet(
        "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/ip_url_clip.php");
    EXPECT_FALSE(r.answered);
    // Not the 3 s wait a silent server gets: a refusal is final at once.
    EXPECT_LT(secondsSince(start), 2.9);
}

TEST(HttpGet, SilentServerIsGivenUpAfterTheResponseWait) {
    HttpTestServer server;
    server.answer(200, "ip: 10.1.2.3", 8);
    const auto start = Clock::now();
    const net::HttpResponse r = net::httpGet(server.url("/slow"));
    const double took = secondsSince(start);
    EXPECT_FALSE(r.answered);
    EXPECT_GE(took, 2.5);
    // Given up before the server's answer at 8 s.
    EXPECT_LT(took, 7.5);
}

// 2000 bytes fail a 1000-byte limit but pass a 2000-byte one, so a body exactly at maxBodyBytes is
// accepted.
TEST(HttpGet, OversizedBodyIsNoAnswer) {
    HttpTestServer server;
    server.answer(200, std::string(2000, 'a'));
    net::HttpGetOptions options;
    options.maxBodyBytes = 1000;
    EXPECT_FALSE(net::httpGet(server.url("/big"), options).answered);
    options.maxBodyBytes = 2000;
    EXPECT_EQ(net::httpGet(server.url("/big"), options).body.size(), 2000u);
}

} // namespace
