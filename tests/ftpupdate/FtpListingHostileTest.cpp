// Listing lines a broken or hostile server may send: every rule stays linear in the line's length
// and a symbolic link's target never stands in for the entry's own fields.
#include "ftpupdate/ListingParser.h"
#include "ftpupdate/PathWords.h"
#include "ftpupdate/RemoteFileComparison.h"
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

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

// The hostile lines at a scale: `unit` bytes make the longest parts of each line.
std::vector<std::string> hostileLines(std::size_t unit) {
    return {
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05 10:42 " + std::string(unit, 'a') + " -> " +
            std::string(unit, 'b'),
        "-rw-r--r-- 1 remsup remsup 7 Mar 05 10:42 " + std::string(unit, 'a') +
            std::string(unit, ' ') + "x",
        "-rw-r--r-- 1 remsup remsup 7 Mar 05 10:42 " + std::string(unit, 'J') + " " +
            std::string(unit, 'a'),
        std::string(2 * unit, ' ') + "x",
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05 10:42 atalho -> " + std::string(8 * unit, 'b'),
        "lrwxrwxrwx 1 remsup remsup 7 Mar 05  2021 " + std::string(4 * unit, 'a') + " -> " +
            std::string(4 * unit, ' ') + "b",
    };
}

// Seconds to parse and judge each line `times` times over, the least of a few rounds (a busy
// machine only adds).
std::vector<double> secondsPerLine(const std::vector<std::string>& lines, int times) {
    const double now = at(2024, 6, 1, 12, 0);
    std::vector<double> least(lines.size(), 1e9);
    for (int round = 0; round < 7; ++round) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto begin = std::chrono::steady_clock::now();
            for (int time = 0; time < times; ++time) {
                ftpupdate::ListingEntry entry;
                if (ftpupdate::parseListingLine(lines[i], now, entry)) {
                    double remote = 0;
                    ftpupdate::ARQUIVO_DESATUALIZADO(entry.name, 0, 0, remote, {entry}, now);
                    ftpupdate::ARQUIVO_DESATUALIZADO(ftpupdate::ULTIMA_PALAVRA(lines[i]), 0, 0,
                                                     remote, {entry}, now);
                }
            }
            least[i] = std::min(
                least[i],
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
    }
    return least;
}

// A line eight times as long takes about as long as the short one eight times over, not eight
// times that: the work grows with the line, not with its square. Both measures hold the same
// bytes and are timed in the same test, so a busy machine stretches both alike (timing the short
// line once, a few preempted milliseconds against a long line's tens failed a loaded run).
TEST(FtpListingHostile, LongLinesAreHandledInLinearTime) {
    const std::vector<double> small = secondsPerLine(hostileLines(64 * 1024), 8);
    const std::vector<double> large = secondsPerLine(hostileLines(512 * 1024), 1);
    for (std::size_t i = 0; i < small.size(); ++i) {
        // A floor for lines too quick to time: their ratio says nothing.
        const double ratio = large[i] / std::max(small[i], 400e-6);
        EXPECT_LT(ratio, 3.0) << "line " << i << ": " << small[i] << " s for 8 at 64 KiB, "
                              << large[i] << " s for one at 512 KiB";
    }
}

} // namespace
