/*
 * Checks how parseListing turns FTP directory lines in Unix and DOS form into entries. Each entry
 * carries the raw line, name, modification time, folder flag, style and size. A fixed "now" is
 * passed in because Unix lines that show a time of day instead of a year get their year inferred
 * from it. Lines that are not valid entries are dropped from the result rather than returned as
 * errors.
 */
#include "ftpupdate/ListingParser.h"
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ftpupdate::ListingEntry;
using ftpupdate::ListingStyle;
using ftpupdate::parseListing;

// Dereferences the optional result without a check, so it must only be given real calendar dates.
double at(int y, int mo, int d, int h = 0, int mi = 0) {
    return *util::encodeDateTime(y, mo, d, h, mi);
}

// A fixed reference time keeps the year inference for time-of-day lines repeatable.
const double today = at(2026, 12, 12, 14, 0);

// One table row: the input line and every field the parsed entry must match.
struct Expected {
    std::string line;
    std::string name;
    double modified;
    bool folder;
    ListingStyle style;
    std::int64_t size; // -1: a folder, a link, or no size listed
};

// Parses the whole table in one call and requires exactly one entry per line, in the same order.
void expectEntries(const std::vector<Expected>& table, double now) {
    std::vector<std::string> lines;
    for (const Expected& e : table)
        lines.push_back(e.line);
    const std::vector<ListingEntry> entries = parseListing(lines, now);
    ASSERT_EQ(entries.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].line);
        // The expected raw text is the line without a trailing carriage return.
        std::string raw = table[i].line;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        EXPECT_EQ(entries[i].raw, raw);
        EXPECT_EQ(entries[i].name, table[i].name);
        // Times are compared as text formatted to the second, so tiny floating-point differences
        // in encoded times do not fail the test.
        EXPECT_EQ(util::formatDateTimeSeconds(entries[i].modified),
                  util::formatDateTimeSeconds(table[i].modified));
        EXPECT_EQ(entries[i].folder, table[i].folder);
        EXPECT_EQ(entries[i].style, table[i].style);
        EXPECT_EQ(entries[i].size, table[i].size);
    }
}

// Against today (12 Dec 2026), "Dec 13 23:59" stays in 2026 but "Dec 20" moves to 2025. A name
// keeps its inner double spaces. A link keeps only the part before " -> " and has size -1. Month
// names match in any case. A missing group column is accepted. When date-like text repeats, the
// first occurrence is the date and the rest belongs to the name.
TEST(FtpListingParser, ReadsUnixLinesInBothDateForms) {
    const auto U = ListingStyle::Unix;
    expectEntries(
        {
            {"drwxr-xr-x   2 remsup   remsup       4096 Dec 10 09:15 .", ".",
             at(2026, 12, 10, 9, 15), true, U, -1},
            {"drwxr-xr-x   5 remsup   remsup       4096 Mar  1  2020 ..", "..", at(2020, 3, 1),
             true, U, -1},
            {"-rw-r--r--   1 remsup   remsup    2048000 Mar 15  2021 DaltraUpdate.exe",
             "DaltraUpdate.exe", at(2021, 3, 15), false, U, 2048000},
            {"-rw-r--r--   1 remsup   remsup         12 Jan  5 10:42 jan.txt", "jan.txt",
             at(2026, 1, 5, 10, 42), false, U, 12},
            // A day ahead is still this year (the server's zone may be ahead of ours)...
            {"-rw-r--r--   1 remsup   remsup         12 Dec 13 23:59 amanha.txt", "amanha.txt",
             at(2026, 12, 13, 23, 59), false, U, 12},
            // ...a week ahead cannot be a recent file: it is last year's.
            {"-rw-r--r--   1 remsup   remsup         12 Dec 20 10:00 passado.txt", "passado.txt",
             at(2025, 12, 20, 10, 0), false, U, 12},
            {"-rw-r--r--   1 remsup   remsup          5 Mar 15 10:42 nome com  espacos.txt",
             "nome com  espacos.txt", at(2026, 3, 15, 10, 42), false, U, 5},
            {"lrwxrwxrwx   1 remsup   remsup          8 Mar 15  2021 atalho.dll -> alvo.dll",
             "atalho.dll", at(2021, 3, 15), false, U, -1},
            {"-rw-r--r--   1 remsup   remsup          1 MAR 15  2021 cr.txt\r", "cr.txt",
             at(2021, 3, 15), false, U, 1},
            {"-rw-r--r-- 1 ftp 1234 Mar 15  2021 semgrupo.txt", "semgrupo.txt", at(2021, 3, 15),
             false, U, 1234},
            {"-rw-r--r--   1 remsup   remsup          1 Mar 15  2021 Mar 15  2021 x",
             "Mar 15  2021 x", at(2021, 3, 15), false, U, 1},
            // A size past 64 bits is no size.
            {"-rw-r--r-- 1 u g 99999999999999999999 Mar 15  2021 enorme.bin", "enorme.bin",
             at(2021, 3, 15), false, U, -1},
        },
        today);
}

// With now at 10 Jan 2025, 29 February is resolved to 2024, a year in which that date exists.
TEST(FtpListingParser, ATimeOfDayOn29FebruaryFindsTheLeapYear) {
    expectEntries({{"-rw-r--r-- 1 u g 1 Feb 29 10:00 bissexto.txt", "bissexto.txt",
                    at(2024, 2, 29, 10, 0), false, ListingStyle::Unix, 1}},
                  at(2025, 1, 10));
}

// Two-digit DOS years 70 to 99 map to 19xx, and 69 maps to 2069. 12:00AM is hour 0 and 10:42PM is
// hour 22. A four-digit year with a 24-hour time is accepted, and the comma in "1,024" is ignored.
// <DIR> marks a folder with size -1.
TEST(FtpListingParser, ReadsDosLines) {
    const auto D = ListingStyle::Dos;
    expectEntries(
        {
            {"03-15-21  10:42AM       <DIR>          Arquivos_dlls", "Arquivos_dlls",
             at(2021, 3, 15, 10, 42), true, D, -1},
            {"03-15-21  10:42PM              12345 nome dos.txt", "nome dos.txt",
             at(2021, 3, 15, 22, 42), false, D, 12345},
            {"12-31-99  12:00AM                  1 velho.txt", "velho.txt", at(1999, 12, 31, 0, 0),
             false, D, 1},
            {"01-01-70  12:30PM                  1 setenta.txt", "setenta.txt",
             at(1970, 1, 1, 12, 30), false, D, 1},
            {"01-01-69  09:05AM                  1 dois.txt", "dois.txt", at(2069, 1, 1, 9, 5),
             false, D, 1},
            {"02-29-2024  23:59              1,024 quatro.txt\r", "quatro.txt",
             at(2024, 2, 29, 23, 59), false, D, 1024},
        },
        today);
}

// Every line except the last fails a check: unknown month, impossible date or hour, 13:00PM,
// non-numeric size, missing or blank name, or no entry form at all. Only ok.txt survives.
TEST(FtpListingParser, SkipsLinesThatAreNoEntry) {
    const std::vector<std::string> lines = {
        "total 24",
        "",
        "\r",
        "garbage line",
        "-rw-r--r-- 1 u g 1 Foo 15  2021 mes.txt",
        "-rw-r--r-- 1 u g 1 Feb 30  2021 dia.txt",
        "-rw-r--r-- 1 u g 1 Mar 15 25:00 hora.txt",
        "-rw-r--r-- 1 u g 1 Mar 15  2021",
        "-rw-r--r-- 1 u g 1 Mar 15  2021 ",
        "02-30-21  10:00AM  1 x.txt",
        "13-01-21  10:00AM  1 x.txt",
        "03-15-21  13:00PM  1 x.txt",
        "03-15-21  10:00AM  12ab x.txt",
        "03-15-21  10:00AM       <DIR>   ",
        std::string(5000, 'x'),
        "-rw-r--r-- 1 u g 1 Mar 15  2021 ok.txt",
    };
    const auto entries = parseListing(lines, today);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "ok.txt");
}

} // namespace
