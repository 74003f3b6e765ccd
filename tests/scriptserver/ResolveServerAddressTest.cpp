#include "dates/ShortDate.h"
#include "scriptserver/DayCacheFile.h"
#include "scriptserver/HostTest.h"
#include "util/DeploymentConstants.h"

#include "HttpTestServer.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using dates::CalendarDate;

constexpr CalendarDate kToday{2026, 3, 9};
constexpr const char* kTodayText = "09/03/2026";
constexpr const char* kRequest = "/ip_url_clip.php?ipxx=127.0.0.1";

// Each test runs in its own current folder against its own resolution service, on a fixed day,
// with the shops' date format whatever the machine's (wine's prefix has the US one).
class ResolveServerAddressTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dates::pinDatePatterns("dd/MM/yyyy", "HH:mm:ss");
        scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", server.port());
        setToday(kToday);
        scriptserver::HostTest::resetAddressCacheForTests();
    }
    void TearDown() override {
        dates::pinDatePatterns("", "");
        scriptserver::HostTest::setTodayForTests(nullptr);
        scriptserver::HostTest::resetAddressCacheForTests();
    }
    static void setToday(CalendarDate day) {
        scriptserver::HostTest::setTodayForTests([day] { return day; });
    }
    std::string dayFile() const { return folder.read(scriptserver::kDayCacheFileName); }

    HttpTestServer server;
    ScratchFolder folder{true};
};

TEST_F(ResolveServerAddressTest, AcceptedAnswerIsCachedForTheRunAndWrittenForTheDay) {
    server.answer(200, "ip: 4><<:ED:=<:A ");
    EXPECT_EQ(ResolveServerAddress(), "4><<:ED:=<:A");
    EXPECT_EQ(server.requests(), std::vector<std::string>{kRequest});
    EXPECT_EQ(dayFile(), std::string(kTodayText) + "\r\n4><<:ED:=<:A\r\n");

    // The second call touches neither the network nor the file.
    std::filesystem::remove(scriptserver::kDayCacheFileName);
    server.answer(200, "ip:3;997BA7:97@");
    EXPECT_EQ(ScriptServerAddress(), "200.98.10.5");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(scriptserver::kDayCacheFileName));
}

TEST_F(ResolveServerAddressTest, DayFileOfTodayIsUsedWithoutAsking) {
    // Letter case of the name does not matter, as on Windows.
    folder.write("Linux_IP_Guardado", std::string(kTodayText) + "\r\n3;997BA7:97@\r\n");
    server.answer(200, "ip:4><<:ED:=<:A");
    EXPECT_EQ(ResolveServerAddress(), "3;997BA7:97@");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ResolveServerAddressTest, DayFileOfAnotherDayIsRefreshed) {
    for (const char* written : {"08/03/2026", "09/03/2025", "not a date", ""}) {
        SCOPED_TRACE(written);
        scriptserver::HostTest::resetAddressCacheForTests();
        folder.write(scriptserver::kDayCacheFileName,
                     std::string(written) + "\r\n3;997BA7:97@\r\n");
        server.answer(200, "ip:4><<:ED:=<:A");
        EXPECT_EQ(ResolveServerAddress(), "4><<:ED:=<:A");
        EXPECT_EQ(dayFile(), std::string(kTodayText) + "\r\n4><<:ED:=<:A\r\n");
    }
    EXPECT_EQ(server.requests().size(), 4u);
}

// A day file of today with no address (damaged or edited by hand) would leave the script server
// without an address for the rest of the day; the service is asked instead.
TEST_F(ResolveServerAddressTest, DayFileOfTodayWithoutAddressIsNotTrusted) {
    for (const std::string& content : {std::string(kTodayText) + "\r\n\r\n",
                                       std::string(kTodayText) + "\r\n", std::string(kTodayText)}) {
        scriptserver::HostTest::resetAddressCacheForTests();
        folder.write(scriptserver::kDayCacheFileName, content);
        server.answer(200, "ip:4><<:ED:=<:A");
        EXPECT_EQ(ResolveServerAddress(), "4><<:ED:=<:A");
    }
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(ResolveServerAddressTest, RejectedAnswersFallBackAndLeaveTheDayFileAlone) {
    struct Case {
        int status;
        const char* body;
    };
    const std::string oldFile = "08/03/2026\r\n3;997BA7:97@\r\n";
    for (const Case& c : {Case{200, "ip:4>;"}, Case{200, "ip:  4  "}, Case{500, "ip:4><<:ED:=<:A"},
                          Case{200, "4><<;EDF=<;A"}, Case{404, ""}}) {
        SCOPED_TRACE(c.body);
        scriptserver::HostTest::resetAddressCacheForTests();
        folder.write(scriptserver::kDayCacheFileName, oldFile);
        server.answer(c.status, c.body);
        EXPECT_EQ(ResolveServerAddress(), ScriptServerFallback2);
        EXPECT_EQ(dayFile(), oldFile);
    }
    // A fallback is not kept: the next call asks again.
    EXPECT_EQ(ResolveServerAddress(), ScriptServerFallback2);
    EXPECT_EQ(server.requests().size(), 6u);
}

TEST_F(ResolveServerAddressTest, UnreachableServiceFallsBackByDate) {
    scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", 1); // nothing listens there
    struct Case {
        CalendarDate day;
        const char* expected;
    };
    for (const Case& c :
         {Case{{2016, 4, 11}, ScriptServerFallback1}, Case{{2015, 1, 1}, ScriptServerFallback1},
          Case{{2016, 4, 12}, ScriptServerFallback2}, Case{{2026, 3, 9}, ScriptServerFallback2}}) {
        setToday(c.day);
        EXPECT_EQ(ResolveServerAddress(), c.expected);
    }
    EXPECT_FALSE(std::filesystem::exists(scriptserver::kDayCacheFileName));
}

TEST_F(ResolveServerAddressTest, SilentServiceFallsBackAfterTheResponseWait) {
    server.answer(200, "ip:4><<:ED:=<:A", 10);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ResolveServerAddress(), ScriptServerFallback2);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 2.5);
    // Given up before the service's answer at 10 s.
    EXPECT_LT(took, 9.0);
}

TEST_F(ResolveServerAddressTest, UnusableDayFileIsIgnored) {
    // A folder under the file's name can be neither read nor replaced, whatever the user's rights.
    std::filesystem::create_directory(scriptserver::kDayCacheFileName);
    server.answer(200, "ip:4><<:ED:=<:A");
    EXPECT_EQ(ResolveServerAddress(), "4><<:ED:=<:A");
    EXPECT_TRUE(std::filesystem::is_directory(scriptserver::kDayCacheFileName));
    EXPECT_EQ(server.requests().size(), 1u);
    // Nothing is left behind by the failed write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ResolveServerAddressTest, ReadOnlyFolderStillResolves) {
#ifdef _WIN32
    const bool root = true; // a read-only attribute keeps no new file out of a Windows folder
#else
    const bool root = geteuid() == 0;
#endif
    if (root) {
        // The superuser writes into read-only folders: a folder in the cache file's place cannot
        // be written over either.
        std::filesystem::create_directory(scriptserver::kDayCacheFileName);
    } else {
        std::filesystem::permissions(".", std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_exec);
    }
    server.answer(200, "ip:4><<:ED:=<:A");
    EXPECT_EQ(ResolveServerAddress(), "4><<:ED:=<:A");
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    if (root)
        EXPECT_TRUE(std::filesystem::is_directory(scriptserver::kDayCacheFileName));
    else
        EXPECT_FALSE(std::filesystem::exists(scriptserver::kDayCacheFileName));
}

} // namespace
