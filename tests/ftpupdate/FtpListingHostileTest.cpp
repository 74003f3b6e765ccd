// Listing lines a broken or hostile server may send: every rule stays linear in the line's length
// and a symbolic link's target never stands in for the entry's own fields.
#include "ftpupdate/ListingParser.h"
#include "ftpupdate/PathWords.h"
#include "ftpupdate/RemoteFileComparison.h"
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

double at(int y, int mo, int d, int h = 0, int mi = 0) {
    return *util::encodeDateTime(y, mo, d, h, mi);
}

TEST(FtpListingHostile, LinkTargetGivesNoYear) {
    const double now = at(2024, 6, 1, 12, 0);
    ftpupdate::ListingEntry entry;
    ASSERT_TRUE(ftpupdate::parseListingLine(
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05 10:42 ab -> 2019 ab", now, entry));
    EXPECT_EQ(entry.name, "ab");
    EXPECT_DOUBLE_EQ(ftpupdate::correctedRemoteTime(entry.name, entry, 0), at(2024, 3, 5, 10, 42));

    // A year of the link's own line still counts.
    ASSERT_TRUE(ftpupdate::parseListingLine(
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05  2021 ab -> 2019 ab", now, entry));
    EXPECT_DOUBLE_EQ(ftpupdate::correctedRemoteTime(entry.name, entry, 0), at(2021, 3, 5));
}

// One line of megabytes, parsed and judged, takes a moment, not seconds.
TEST(FtpListingHostile, LongLinesAreHandledInLinearTime) {
    const double now = at(2024, 6, 1, 12, 0);
    const std::string half(512 * 1024, 'a');
    const std::string lines[] = {
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05 10:42 " + half + " -> " +
            std::string(half.size(), 'b'),
        "-rw-r--r-- 1 remsup remsup 7 Mar 05 10:42 " + half + std::string(half.size(), ' ') + "x",
        "-rw-r--r-- 1 remsup remsup 7 Mar 05 10:42 " + std::string(half.size(), 'J') + " " + half,
        std::string(1024 * 1024, ' ') + "x",
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05 10:42 atalho -> " + std::string(4 << 20, 'b'),
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05  2021 " + std::string(2 << 20, 'a') + " -> " +
            std::string(2 << 20, ' ') + "b",
    };
    for (const std::string& line : lines) {
        const auto begin = std::chrono::steady_clock::now();
        ftpupdate::ListingEntry entry;
        if (ftpupdate::parseListingLine(line, now, entry)) {
            double remote = 0;
            ftpupdate::ARQUIVO_DESATUALIZADO(entry.name, 0, 0, remote, {entry}, now);
            ftpupdate::ARQUIVO_DESATUALIZADO(ftpupdate::ULTIMA_PALAVRA(line), 0, 0, remote, {entry},
                                             now);
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_LT(took, 1.0) << line.substr(0, 60);
    }
}

} // namespace
