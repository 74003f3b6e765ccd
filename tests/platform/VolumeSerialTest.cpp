#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

TEST(VolumeSerial, TheSystemDriveHasOneStableSerial) {
    const auto serial = platform::volumeSerial("C:\\");
    ASSERT_TRUE(serial.has_value());
    EXPECT_EQ(platform::volumeSerial("C:\\"), serial);
}

#ifdef _WIN32
TEST(VolumeSerial, ADriveThatDoesNotExistHasNone) {
    EXPECT_FALSE(platform::volumeSerial("Q:\\").has_value());
}
#endif

} // namespace
