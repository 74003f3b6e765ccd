/*
 * Tests platform::InstanceLock, which grants one holder per installation folder. A second lock on
 * the same folder, even when the folder is spelled another way, is not held. Another folder gets
 * its own lock. The lock is free again once its holder leaves scope or its holding process is
 * killed. instanceLockName must map equal folders to one short name. Helper processes started from
 * the build folder are ended by name in TearDown, so a failed test leaves no holder behind.
 */
#include "platform/InstanceLock.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path kBuildFolder = fs::current_path();

// Polls every 20 ms for up to 15 s, since a child process needs time to start and, once killed, to
// let its lock go.
bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + 15s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ends every process whose executable name starts with the holder's name; rfind at position 0 is a
// prefix test.
void endHolders() {
    for (const platform::ProcessEntry& p : platform::listProcesses()) {
        if (p.exeName.rfind(DAU_LOCK_HOLDER, 0) == 0) {
            platform::terminateProcess(p.pid);
        }
    }
}

struct LockFolder : ::testing::Test {
    // A fresh folder per test, named by the steady clock's tick count, so that tests do not share
    // a lock.
    fs::path folder =
        fs::temp_directory_path() /
        ("dau-lock-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    void SetUp() override { fs::create_directories(folder / "sub"); }
    void TearDown() override {
        endHolders();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

} // namespace

TEST_F(LockFolder, OneHolderPerInstallationAndFreeAgainWhenReleased) {
    const fs::path other = folder / "sub";
    {
        platform::InstanceLock first(folder.string());
        ASSERT_TRUE(first.held());
        // The same installation written another way is the same installation.
        platform::InstanceLock again((folder / "sub" / "..").string() + "/");
        EXPECT_FALSE(again.held());
        platform::InstanceLock elsewhere(other.string());
        EXPECT_TRUE(elsewhere.held());
    }
    platform::InstanceLock afterwards(folder.string());
    EXPECT_TRUE(afterwards.held());
}

TEST_F(LockFolder, AKilledHolderLeavesTheLockFree) {
    const fs::path marker = folder / "marker";
    const std::string holder = (kBuildFolder / DAU_LOCK_HOLDER).string();
    ASSERT_TRUE(platform::launchHidden("\"" + holder + "\" \"" + folder.string() + "\" \"" +
                                       marker.string() + "\""));
    ASSERT_TRUE(eventually([&] { return fs::exists(marker); }));
    ASSERT_EQ(readAll(marker), "held");
    EXPECT_FALSE(platform::InstanceLock(folder.string()).held());

    endHolders();
    EXPECT_TRUE(eventually([&] { return platform::InstanceLock(folder.string()).held(); }));
}

TEST(InstanceLockName, SameFolderSameNameAndNamesAreShortAndPlain) {
    const fs::path tmp = fs::temp_directory_path();
    EXPECT_EQ(platform::instanceLockName(tmp.string()),
              platform::instanceLockName((tmp / ".").string()));
    const std::string name = platform::instanceLockName((tmp / "ação ç/../x").string());
    // The name is a fixed prefix plus 16 characters. Each of those characters is a lowercase hex
    // digit, and the accented, relative input leaves no other character.
    EXPECT_EQ(name.size(), std::string("DaltraUpdate-").size() + 16);
    EXPECT_EQ(name.find_first_not_of("DaltrUpdem-0123456789abcdef"), std::string::npos);
    EXPECT_NE(name, platform::instanceLockName(tmp.string()));
}
