/*
 * Tests how an entry of a remote listing is judged against the local file of the same name. It
 * covers the platform's file-time read and write, digit extraction, the rule for when two times
 * differ, the year correction and hour shift of listed times, and the fetch decision made by
 * ARQUIVO_DESATUALIZADO. Tests that touch the disk use the FtpLocalFolder fixture, which makes a
 * fresh temporary folder current so that bare names such as "a.dll" resolve inside it. Listings
 * are built by hand with entry() rather than parsed, and every time is a double counted in days,
 * built by at().
 */
#include "ftpupdate/RemoteFileComparison.h"
#include "platform/FileTimes.h"
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
// The process id goes into the fixture's folder name, so test processes running side by side never
// share a folder.
#define DAU_GETPID _getpid
#else
#include <unistd.h>
#define DAU_GETPID getpid
#endif

namespace fs = std::filesystem;

namespace {

using ftpupdate::ListingEntry;
using ftpupdate::ListingStyle;

// The optional from encodeDateTime is dereferenced without a check, so every call here passes a
// real calendar date.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *util::encodeDateTime(y, mo, d, h, mi, s, ms);
}

// One unit is a day: 60 * oneSecond is a minute, 3600 * oneSecond is an hour, and adding 1 adds a
// whole day.
constexpr double oneSecond = 1.0 / 86400.0;

// The raw line and the modified time are set independently. A case can therefore show "2021" in
// the raw text while modified says 2026, which lets the correction be seen working from the raw
// line alone.
ListingEntry entry(const std::string& raw, const std::string& name, double modified,
                   ListingStyle style = ListingStyle::Unix) {
    ListingEntry e;
    e.raw = raw;
    e.name = name;
    e.modified = modified;
    e.style = style;
    return e;
}

// A fresh folder made current for the test.
class FtpLocalFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counter grows across the tests of one process, so each SetUp gets a new folder even
        // under the same pid.
        static int counter = 0;
        folder_ = fs::temp_directory_path() /
                  ("dau_ftp_" + std::to_string(DAU_GETPID()) + "_" + std::to_string(++counter));
        fs::create_directories(folder_);
        // The previous current folder is kept so that TearDown can return to it before removing
        // the test folder.
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        // Errors are ignored so that a teardown never throws, even when the folder is already
        // gone.
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        fs::remove_all(folder_, ignored);
    }
    // Only the file's existence and time matter to these tests, so one byte of content is enough.
    static void write(const std::string& name) { std::ofstream(name, std::ios::binary) << "x"; }
    // Optional times are turned into strings, so that "none" for a missing time and a real time
    // compare the same way in the expectations.
    static std::string local(const std::optional<double>& value) {
        return value ? util::formatDateTimeSeconds(*value) : "none";
    }

    fs::path folder_;
    fs::path previous_;
};

TEST_F(FtpLocalFolder, FileTimeRoundTripKeepsEvenSecondsFrom1980To2107) {
    write("a.dll");
    // Each case sets a time and reads it back. Accepted times return cut down to an even second,
    // so 10:42:31.700 reads as 10:42:30 and 23:59:59.999 as 23:59:58. Only times from 1980 through
    // 2107 are accepted.
    struct Case {
        double set;
        bool accepted;
        const char* read;
    } cases[] = {
        {at(2021, 3, 15, 10, 42, 31, 700), true, "15/03/2021 10:42:30"},
        {at(2021, 3, 15, 10, 42, 30), true, "15/03/2021 10:42:30"},
        {at(2021, 7, 1, 23, 59, 59, 999), true, "01/07/2021 23:59:58"},
        {at(1980, 1, 1), true, "01/01/1980 00:00:00"},
        {at(1979, 12, 31, 23, 59, 59), false, "01/01/1980 00:00:00"}, // unchanged
        {at(2107, 12, 31, 23, 59, 59), true, "31/12/2107 23:59:58"},
        {at(2108, 1, 1), false, "31/12/2107 23:59:58"},
        {-1.5, false, "31/12/2107 23:59:58"},
    };
    // The cases share one file and run in order, so a refused set leaves the previous time in
    // place. The 1979 case therefore reads the 1980 value, while 2108 and -1.5 read the 2107
    // value.
    for (const Case& c : cases) {
        SCOPED_TRACE(util::formatDateTimeSeconds(c.set));
        EXPECT_EQ(platform::setFileModifiedTime("a.dll", c.set), c.accepted);
        EXPECT_EQ(local(platform::fileModifiedTime("a.dll")), c.read);
    }
}

// A missing name and a folder both yield no time, and setting the time of a missing file fails.
TEST_F(FtpLocalFolder, FileTimesOfMissingFilesAndFolders) {
    fs::create_directory("pasta");
    EXPECT_EQ(local(platform::fileModifiedTime("falta.dll")), "none");
    EXPECT_EQ(local(platform::fileModifiedTime("pasta")), "none");
    EXPECT_FALSE(platform::setFileModifiedTime("falta.dll", at(2021, 3, 15)));
    // A fresh file carries the present time.
    write("novo.dll");
    const auto fresh = platform::fileModifiedTime("novo.dll");
    ASSERT_TRUE(fresh.has_value());
    // The two-minute margin allows for slow machines and the file system's coarse time steps.
    EXPECT_LT(std::abs(*fresh - util::now()), 120 * oneSecond);
}

// SO_DIGITOS keeps the digits in their order and drops everything else. A string with no digits,
// or an empty one, gives an empty result.
TEST(FtpRemoteFileComparison, SoDigitosKeepsTheDigits) {
    EXPECT_EQ(ftpupdate::SO_DIGITOS(" 2021 "), "2021");
    EXPECT_EQ(ftpupdate::SO_DIGITOS("0:42"), "042");
    EXPECT_EQ(ftpupdate::SO_DIGITOS("a1b2-3"), "123");
    EXPECT_EQ(ftpupdate::SO_DIGITOS("abc"), "");
    EXPECT_EQ(ftpupdate::SO_DIGITOS(""), "");
}

// Times inside the same minute count as equal, so a one-second gap across a minute boundary is a
// difference. A gap of one hour, either way, is tolerated only within about a second: 59:59 and
// 1:00:00.999 pass, while 59:58.999 and 1:00:01 do not. A day plus an hour always differs.
TEST(FtpRemoteFileComparison, FetchesUnlessSameMinuteOrOneHourApart) {
    const double local = at(2021, 3, 15, 10, 42);
    const double ms = oneSecond / 1000;
    struct Case {
        double local;
        double remote;
        bool differ;
        const char* what;
    } cases[] = {
        {local, local, false, "equal"},
        {local, local + 59 * oneSecond, false, "10:42:00 / 10:42:59"},
        {local + 59 * oneSecond, local + 60 * oneSecond, true, "10:42:59 / 10:43:00"},
        {local, local + 60 * oneSecond, true, "one minute later"},
        {local, local - 60 * oneSecond, true, "one minute earlier"},
        {local, local + 3600 * oneSecond, false, "one hour later"},
        {local, local - 3600 * oneSecond, false, "one hour earlier"},
        {local, local + 3599 * oneSecond, false, "59:59 later"},
        {local, local - 3599 * oneSecond, false, "59:59 earlier"},
        {local, local + 3600 * oneSecond + 999 * ms, false, "1:00:00.999 later"},
        {local, local + 3598 * oneSecond + 999 * ms, true, "59:58.999 later"},
        {local, local + 3601 * oneSecond, true, "1:00:01 later"},
        {local, local - 3601 * oneSecond, true, "1:00:01 earlier"},
        {local, local + 1 + 3600 * oneSecond, true, "one day and one hour"},
        {local, local - 1 - 3600 * oneSecond, true, "one day and one hour earlier"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ftpupdate::timesDiffer(c.local, c.remote), c.differ) << c.what;
}

// When a Unix raw line shows a year that differs from the year of modified, the result is that
// year's date at 00:00. Shift 1 or 2 then moves the result three hours back, for example
// 2021-03-15 00:00 becomes 2021-03-14 21:00. A year 0, an impossible date, the size digits of a
// DOS line and short or empty lines all leave the listed time unchanged.
TEST(FtpRemoteFileComparison, YearCorrectionAndShift) {
    const double listed = at(2026, 3, 15, 10, 42);
    struct Case {
        ListingEntry entry;
        int shift;
        double expected;
        const char* what;
    } cases[] = {
        {entry("-rw-r--r-- 1 u g 5 Mar 15 10:42 a.dll", "a.dll", listed), 0, listed,
         "time of day: no correction"},
        {entry("-rw-r--r-- 1 u g 5 Mar 15  2026 a.dll", "a.dll", listed), 0, listed,
         "same year: unchanged"},
        {entry("-rw-r--r-- 1 u g 5 Mar 15  2021 a.dll", "a.dll", listed), 0, at(2021, 3, 15),
         "other year: that year at 00:00"},
        {entry("-rw-r--r-- 1 u g 5 Mar 15  2021 a.dll", "a.dll", listed), 2, at(2021, 3, 14, 21, 0),
         "other year, then three hours earlier"},
        {entry("-rw-r--r-- 1 u g 5 Mar 15 10:42 a.dll", "a.dll", listed), 1, at(2026, 3, 15, 7, 42),
         "three hours earlier"},
        {entry("-rw-r--r-- 1 u g 5 Feb 29  2023 a.dll", "a.dll", at(2024, 2, 29, 10, 0)), 0,
         at(2024, 2, 29, 10, 0), "29 February of a common year: kept as listed"},
        {entry("-rw-r--r-- 1 u g 5 Mar 15  0000 a.dll", "a.dll", listed), 0, listed,
         "year 0: kept as listed"},
        {entry("03-15-26  10:42AM  12345 a.dll", "a.dll", listed, ListingStyle::Dos), 0, listed,
         "DOS size digits are no year"},
        {entry("12", "a.dll", listed), 0, listed, "short line"},
        {entry("", "a.dll", listed), 0, listed, "empty line"},
    };
    // Results are compared as formatted text to the second, so tiny floating-point differences
    // cannot fail a case.
    for (const Case& c : cases)
        EXPECT_EQ(util::formatDateTimeSeconds(
                      ftpupdate::correctedRemoteTime(c.entry.name, c.entry, c.shift)),
                  util::formatDateTimeSeconds(c.expected))
            << c.what;
}

// The entry at the given index is corrected into remote and compared with a.dll, whose local time
// is 10:42. For example, index 3 lists 13:42, which differs, but with shift 1 it becomes 10:42 and
// is not fetched. Index 5 lists 11:42, exactly one hour off, so it is not fetched either.
TEST_F(FtpLocalFolder, ComparesWithTheLocalFileOfThatName) {
    write("a.dll");
    ASSERT_TRUE(platform::setFileModifiedTime("a.dll", at(2026, 3, 15, 10, 42)));
    const double now = at(2026, 12, 12, 14, 0);
    const std::vector<ListingEntry> listing = {
        entry("drwxr-xr-x 2 u g 4096 Dec 10 09:15 .", ".", at(2026, 12, 10, 9, 15)),
        entry("-rw-r--r-- 1 u g 5 Mar 15 10:42 a.dll", "a.dll", at(2026, 3, 15, 10, 42)),
        entry("-rw-r--r-- 1 u g 5 Mar 15 10:43 a.dll", "a.dll", at(2026, 3, 15, 10, 43)),
        entry("-rw-r--r-- 1 u g 5 Mar 15 13:42 a.dll", "a.dll", at(2026, 3, 15, 13, 42)),
        entry("-rw-r--r-- 1 u g 5 Mar 15  2021 a.dll", "a.dll", at(2026, 3, 15, 10, 42)),
        entry("-rw-r--r-- 1 u g 5 Mar 15 11:42 a.dll", "a.dll", at(2026, 3, 15, 11, 42)),
    };
    struct Case {
        int index;
        int shift;
        bool fetch;
        double remote;
    } cases[] = {
        {1, 0, false, at(2026, 3, 15, 10, 42)},
        {2, 0, true, at(2026, 3, 15, 10, 43)},
        {5, 0, false, at(2026, 3, 15, 11, 42)}, // one hour later
        {3, 0, true, at(2026, 3, 15, 13, 42)},
        {3, 1, false, at(2026, 3, 15, 10, 42)}, // listing with "." first: three hours back
        {2, 1, true, at(2026, 3, 15, 7, 43)},
        {4, 0, true, at(2021, 3, 15)}, // corrected year, kept in the variable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(listing[static_cast<std::size_t>(c.index)].raw);
        // The -7 start value shows that the call really wrote the corrected remote time.
        double remote = -7;
        EXPECT_EQ(ftpupdate::ARQUIVO_DESATUALIZADO("a.dll", c.index, c.shift, remote, listing, now),
                  c.fetch);
        EXPECT_EQ(util::formatDateTimeSeconds(remote), util::formatDateTimeSeconds(c.remote));
    }
    // The correction stays in the variable when the answer is no.
    ASSERT_TRUE(platform::setFileModifiedTime("a.dll", at(2021, 3, 15)));
    double remote = -7;
    EXPECT_FALSE(ftpupdate::ARQUIVO_DESATUALIZADO("a.dll", 4, 0, remote, listing, now));
    EXPECT_EQ(util::formatDateTimeSeconds(remote), "15/03/2021 00:00:00");
}

// With no local file, the local time counts as 00:00 of today's date taken from now. A listed
// 00:00:30, or a time one hour on either side of midnight, therefore counts as the same time,
// while 10:00 today or any 2021 time is fetched.
TEST_F(FtpLocalFolder, MissingLocalFileCountsAsTodayAtMidnight) {
    const double now = at(2026, 12, 12, 14, 0);
    fs::create_directory("pasta.dll"); // a folder is no local file
    struct Case {
        double listed;
        bool fetch;
    } cases[] = {
        {at(2026, 12, 12, 0, 0, 30), false}, // today's first minute
        {at(2026, 12, 11, 23, 0), false},    // one hour before today's 00:00
        {at(2026, 12, 12, 1, 0), false},     // one hour after
        {at(2026, 12, 12, 10, 0), true},     {at(2021, 3, 15, 10, 0), true},
    };
    // A folder that carries the file's name is treated exactly like a missing file.
    for (const std::string name : {"falta.dll", "pasta.dll"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(name + " " + util::formatDateTimeSeconds(c.listed));
            const std::vector<ListingEntry> listing = {
                entry("-rw-r--r-- 1 u g 5 Dec 12 10:00 " + name, name, c.listed)};
            double remote = 0;
            EXPECT_EQ(ftpupdate::ARQUIVO_DESATUALIZADO(name, 0, 0, remote, listing, now), c.fetch);
        }
    }
}

// The three exact subfolder names, and any index outside the listing (-1, 1 or 1000 with a single
// entry), answer no and leave remote untouched.
TEST_F(FtpLocalFolder, SubfoldersAndUnknownIndexesAreNeverFetched) {
    const double now = at(2026, 12, 12, 14, 0);
    const std::vector<ListingEntry> listing = {
        entry("-rw-r--r-- 1 u g 5 Mar 15  2021 x", "x", at(2021, 3, 15))};
    for (const std::string name : {"Arquivos_dlls", "NFe", "TarvEmpresa"}) {
        double remote = -7;
        EXPECT_FALSE(ftpupdate::ARQUIVO_DESATUALIZADO(name, 0, 0, remote, listing, now)) << name;
        EXPECT_EQ(remote, -7) << name;
    }
    for (int index : {-1, 1, 1000}) {
        double remote = -7;
        EXPECT_FALSE(ftpupdate::ARQUIVO_DESATUALIZADO("x", index, 0, remote, listing, now));
        EXPECT_EQ(remote, -7) << index;
    }
    // Only the exact subfolder names are exempt.
    double remote = -7;
    // The lower-case "nfe" is not exempt. With no local file it counts as midnight today, which
    // differs from 2021, so it is fetched and remote is set.
    EXPECT_TRUE(ftpupdate::ARQUIVO_DESATUALIZADO("nfe", 0, 0, remote, listing, now));
    EXPECT_EQ(remote, at(2021, 3, 15));
}

// The local file is found whatever its letter case, so TARVEMPR.EXE, with an equal time, answers
// no for the listed TarvEmpr.exe.
TEST_F(FtpLocalFolder, LocalNameIsFoundWhateverItsLetterCase) {
    write("TARVEMPR.EXE");
    ASSERT_TRUE(platform::setFileModifiedTime("TARVEMPR.EXE", at(2026, 3, 15, 10, 42)));
    const std::vector<ListingEntry> listing = {entry("-rw-r--r-- 1 u g 5 Mar 15 10:42 TarvEmpr.exe",
                                                     "TarvEmpr.exe", at(2026, 3, 15, 10, 42))};
    double remote = 0;
    EXPECT_FALSE(
        ftpupdate::ARQUIVO_DESATUALIZADO("TarvEmpr.exe", 0, 0, remote, listing, at(2026, 12, 12)));
}

// A folder read once answers like a fresh look: the name in another case as it was, and a file
// written since under the listed name.
TEST_F(FtpLocalFolder, FolderReadOnceFindsOldNamesAnyCaseAndNewFilesByName) {
    write("LEIAME.TXT");
    ASSERT_TRUE(platform::setFileModifiedTime("LEIAME.TXT", at(2026, 3, 15, 10, 42)));
    // The index is built before novo.dll exists, yet lookups still find both the upper-case
    // LEIAME.TXT and the later-written file by its listed name.
    const ftpupdate::LocalFolderIndex folder(".");
    write("novo.dll");
    ASSERT_TRUE(platform::setFileModifiedTime("novo.dll", at(2026, 4, 1, 8, 0)));

    const std::vector<ListingEntry> listing = {
        entry("-rw-r--r-- 1 u g 5 Mar 15 10:42 Leiame.txt", "Leiame.txt", at(2026, 3, 15, 10, 42)),
        entry("-rw-r--r-- 1 u g 5 Apr  1 08:00 novo.dll", "novo.dll", at(2026, 4, 1, 8, 0)),
        entry("-rw-r--r-- 1 u g 5 Apr  1 08:00 falta.dll", "falta.dll", at(2026, 4, 1, 8, 0))};
    double remote = 0;
    const double now = at(2026, 12, 12);
    EXPECT_FALSE(
        ftpupdate::ARQUIVO_DESATUALIZADO("Leiame.txt", 0, 0, remote, listing, folder, now));
    EXPECT_FALSE(ftpupdate::ARQUIVO_DESATUALIZADO("novo.dll", 1, 0, remote, listing, folder, now));
    // falta.dll is missing, so it counts as 2026-12-12 00:00, which differs from April 1, and it
    // is fetched.
    EXPECT_TRUE(ftpupdate::ARQUIVO_DESATUALIZADO("falta.dll", 2, 0, remote, listing, folder, now));
    EXPECT_EQ(folder.modifiedTime("falta.dll"), std::nullopt);
}

} // namespace
