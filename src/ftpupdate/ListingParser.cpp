/*
 * Turns raw LIST reply lines into ListingEntry values by splitting each line into blank-separated
 * tokens that remember where they end, trying the Unix layout first and the DOS layout only when
 * that fails. Dates go through util::encodeDateTime, whose empty result rejects impossible dates.
 * The name is cut from the original line after the date or size field rather than rebuilt from
 * tokens, so runs of spaces inside names survive. A line that matches neither layout is dropped
 * and leaves the caller's entry untouched.
 */
#include "ftpupdate/ListingParser.h"

#include "util/DateTime.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ftpupdate {

namespace {

struct Token {
    std::string_view text;
    std::size_t end = 0; // position after the token in the line
};

// Splits on spaces and tabs only and never yields an empty token: " a  b" gives "a" ending at 2
// and "b" ending at 5.
std::vector<Token> tokens(std::string_view line) {
    std::vector<Token> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            result.push_back({line.substr(start, i - start), i});
    }
    return result;
}

// Empty text is not all digits, so a missing field never passes as a number.
bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Callers pass at most four digits, so the int never overflows.
int number(std::string_view digits) {
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// A listed size: digits, in the DOS layout with thousands separators; -1 when it is none or too
// large.
std::int64_t sizeOf(std::string_view text) {
    std::int64_t value = 0;
    bool any = false;
    for (char c : text) {
        // Commas and points are skipped wherever they stand: "1,234,567" gives 1234567, while ","
        // alone gives -1 because no digit was seen.
        if (c == ',' || c == '.')
            continue;
        // Checking before multiplying keeps value * 10 + 9 within int64; a 20-digit size returns
        // -1.
        if (!std::isdigit(static_cast<unsigned char>(c)) || value > (INT64_MAX - 9) / 10)
            return -1;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : -1;
}

int monthNumber(std::string_view text) {
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    // English three-letter abbreviations only, in any letter case; 0 means not a month.
    if (text.size() != 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && std::tolower(static_cast<unsigned char>(text[k])) == names[m][k];
        if (same)
            return m + 1;
    }
    return 0;
}

// "HH:MM" with a 24-hour clock.
bool clockTime(std::string_view text, int& hour, int& minute) {
    const auto colon = text.find(':');
    // The colon must sit at position 1 or 2 with exactly two characters after it: "9:05" and
    // "09:05" pass, "9:5" and "123:45" fail.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() - colon != 3)
        return false;
    const auto h = text.substr(0, colon);
    const auto m = text.substr(colon + 1);
    if (!allDigits(h) || !allDigits(m))
        return false;
    hour = number(h);
    minute = number(m);
    return hour <= 23 && minute <= 59;
}

bool isUnixMode(std::string_view text) {
    // Only the first character and a length of at least ten are checked; the type letter decides
    // below between folder, link and plain file.
    return text.size() >= 10 && std::string_view("-dlbcps").find(text[0]) != std::string_view::npos;
}

// "-rw-r--r--  1 owner group  12345 Mar 15  2021 name" (owner, group or link count may be
// missing on some servers: the date is found as month, day, then year or time of day).
bool parseUnix(std::string_view line, double now, ListingEntry& entry) {
    const auto fields = tokens(line);
    if (fields.size() < 5 || !isUnixMode(fields[0].text))
        return false;
    // Starting at 2 and requiring token i + 3 to exist ensures a token before the month and a name
    // token after the year or time; in "-rw-r--r-- 1 owner group 12345 Mar 15 2021 name" the month
    // is found at index 5.
    for (std::size_t i = 2; i + 3 < fields.size(); ++i) {
        const int month = monthNumber(fields[i].text);
        if (month == 0 || !allDigits(fields[i - 1].text) || !allDigits(fields[i + 1].text) ||
            fields[i + 1].text.size() > 2)
            continue;
        const int day = number(fields[i + 1].text);
        const std::string_view when = fields[i + 2].text;
        std::optional<double> modified;
        int hour = 0;
        int minute = 0;
        if (when.size() == 4 && allDigits(when)) {
            modified = util::encodeDateTime(number(when), month, day);
        } else if (clockTime(when, hour, minute)) {
            const int thisYear = util::decodeDateTime(now).year;
            // With now in March 2024, "Dec 20 10:00" first gives December 2024, more than two days
            // ahead, so it becomes December 2023; a date that cannot be built is also retried in
            // the year before.
            modified = util::encodeDateTime(thisYear, month, day, hour, minute);
            // A time of day is shown for recent files only; a date ahead of today (beyond the
            // difference of time zones) belongs to last year.
            if (!modified || *modified > now + 2)
                modified = util::encodeDateTime(thisYear - 1, month, day, hour, minute);
        } else {
            continue;
        }
        // An impossible date rejects the whole line rather than searching for a later month token.
        if (!modified)
            return false;
        // The name follows the date field after one space and may itself hold spaces.
        std::size_t start = fields[i + 2].end;
        // Only one blank is skipped, so any further leading blanks stay part of the name.
        if (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
            ++start;
        std::string_view name = line.substr(start);
        // For a link, "name -> target" keeps only the text before the first " -> ".
        if (fields[0].text[0] == 'l') {
            const auto arrow = name.find(" -> ");
            if (arrow != std::string_view::npos)
                name = name.substr(0, arrow);
        }
        if (name.empty())
            return false;
        entry.name = std::string(name);
        entry.modified = *modified;
        entry.folder = fields[0].text[0] == 'd';
        // The token before the month is read as the size even when owner or group columns are
        // missing; only plain files ('-') get one.
        entry.size = fields[0].text[0] == '-' ? sizeOf(fields[i - 1].text) : -1;
        entry.style = ListingStyle::Unix;
        return true;
    }
    // No month, day, year-or-time pattern was found: this is no Unix entry, and the DOS layout is
    // tried next.
    return false;
}

// "03-15-21  10:42AM       <DIR>          name" or "03-15-21  10:42AM  12345 name".
bool parseDos(std::string_view line, ListingEntry& entry) {
    const auto fields = tokens(line);
    if (fields.size() < 4)
        return false;
    const std::string_view date = fields[0].text;
    // Month first, then day, then year: "03-15-21" or "03-15-2021".
    if (date.size() != 8 && date.size() != 10)
        return false;
    if (date[2] != '-' || date[5] != '-' || !allDigits(date.substr(0, 2)) ||
        !allDigits(date.substr(3, 2)) || !allDigits(date.substr(6)))
        return false;
    int year = number(date.substr(6));
    // Two-digit years pivot at 70: "69" gives 2069 and "70" gives 1970.
    if (date.size() == 8)
        year += year >= 70 ? 1900 : 2000;

    std::string_view clock = fields[1].text;
    int addHours = 0;
    bool twelveHour = false;
    // An AM or PM suffix in any letter case is removed before clockTime reads the rest.
    if (clock.size() > 2) {
        const auto suffix = clock.substr(clock.size() - 2);
        const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0])));
        const char second = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[1])));
        if ((first == 'A' || first == 'P') && second == 'M') {
            twelveHour = true;
            addHours = first == 'P' ? 12 : 0;
            clock = clock.substr(0, clock.size() - 2);
        }
    }
    int hour = 0;
    int minute = 0;
    if (!clockTime(clock, hour, minute))
        return false;
    if (twelveHour) {
        if (hour < 1 || hour > 12)
            return false;
        // 12 AM becomes hour 0 and 12 PM stays 12: "12:30AM" gives 00:30, "01:15PM" gives 13:15.
        hour = hour % 12 + addHours;
    }

    const std::string_view kind = fields[2].text;
    const bool folder = kind == "<DIR>";
    // Anything other than <DIR> must be digits with separators; sizeOf may still give -1, as for
    // "." alone.
    if (!folder) {
        for (char c : kind)
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != ',' && c != '.')
                return false;
    }
    const auto modified = util::encodeDateTime(year, number(date.substr(0, 2)),
                                               number(date.substr(3, 2)), hour, minute);
    if (!modified)
        return false;
    std::size_t start = fields[2].end;
    // Unlike the Unix layout, all blanks after the size or <DIR> column are skipped, so the
    // padding of that column never enters the name.
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    if (start >= line.size())
        return false;
    entry.name = std::string(line.substr(start));
    entry.modified = *modified;
    entry.folder = folder;
    entry.size = folder ? -1 : sizeOf(kind);
    entry.style = ListingStyle::Dos;
    return true;
}

} // namespace

bool parseListingLine(const std::string& line, double now, ListingEntry& entry) {
    std::string_view text(line);
    // A trailing CR is dropped so that CR LF lines match too and raw holds no line end.
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    ListingEntry parsed;
    parsed.raw = std::string(text);
    // Both parsers write into the local `parsed`, so the caller's entry changes only on success.
    if (!parseUnix(text, now, parsed) && !parseDos(text, parsed))
        return false;
    entry = std::move(parsed);
    return true;
}

std::vector<ListingEntry> parseListing(const std::vector<std::string>& rawLines, double now) {
    std::vector<ListingEntry> entries;
    for (const std::string& line : rawLines) {
        ListingEntry entry;
        if (parseListingLine(line, now, entry))
            entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace ftpupdate
