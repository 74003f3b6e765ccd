/*
 * Splits a Windows-form pattern into pieces (runs of one field letter, or literal text) and walks
 * them to write dates and times or to read a date. Formatting and parsing share the same
 * tokenizer, so a change to its quoting or letter rules affects both. C library strftime formats
 * are turned into this form first by writing each conversion as the matching letters.
 */
#include "dates/DatePattern.h"

#include "dates/ShortDate.h"
#include "util/LineText.h"

#include <cstdio>
#include <vector>

namespace dates {

namespace {

// One piece of a pattern: a field letter repeated `count` times, or literal text.
struct Piece {
    // Zero marks a literal piece; `text` is used only then, and `count` only for field pieces.
    char field = 0; // 0 = literal
    int count = 0;
    std::string text;
};

bool isFieldLetter(char c) {
    return c == 'd' || c == 'M' || c == 'y' || c == 'H' || c == 'h' || c == 'm' || c == 's' ||
           c == 't';
}

std::vector<Piece> pieces(const std::string& pattern) {
    std::vector<Piece> result;
    // Literal characters are appended to the last piece when that piece is literal, so "dd/MM"
    // gives three pieces: dd, "/", MM.
    auto literal = [&result](char c) {
        if (result.empty() || result.back().field != 0)
            result.push_back({});
        result.back().text += c;
    };
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        // A quoted run becomes literal text without its quotes. Two adjacent quotes give one
        // quote. An unclosed quote runs to the end of the pattern, and then i becomes size + 1,
        // which ends the loop.
        if (c == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            const std::size_t stop = end == std::string::npos ? pattern.size() : end;
            if (stop == i + 1 && end != std::string::npos)
                literal('\''); // '' is a quote
            for (std::size_t k = i + 1; k < stop; ++k)
                literal(pattern[k]);
            i = stop + 1;
        } else if (isFieldLetter(c)) {
            // Counts the run of one letter: "yyyy" gives a single piece with count 4.
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == c)
                ++j;
            result.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            literal(c);
            ++i;
        }
    }
    return result;
}

std::string number(int value, int width) {
    char text[16];
    // Pads with zeros to `width`, but a longer value keeps all its digits; the date fields are cut
    // with % before they get here.
    std::snprintf(text, sizeof text, "%0*d", width, value);
    return text;
}

std::string render(const std::string& pattern, const CalendarDate& date, int hour, int minute,
                   int second) {
    std::string out;
    for (const Piece& p : pieces(pattern)) {
        // One letter writes without padding, and two or more pad to two digits: day 5 gives "5"
        // for d and "05" for dd (and also for ddd).
        const int wide = p.count >= 2 ? 2 : 1;
        switch (p.field) {
        case 0:
            out += p.text;
            break;
        case 'd':
            out += number(date.day % 100, wide);
            break;
        case 'M':
            out += number(date.month % 100, wide);
            break;
        case 'y':
            // y and yy write the last two digits (2024 gives "24"); three or more letters write
            // four digits.
            out += p.count >= 3 ? number(date.year % 10000, 4) : number(date.year % 100, 2);
            break;
        case 'H':
            out += number(hour, wide);
            break;
        case 'h':
            // On the 12-hour clock, hours 0 and 12 both write 12, and 13 writes 1.
            out += number(hour % 12 == 0 ? 12 : hour % 12, wide);
            break;
        case 'm':
            out += number(minute, wide);
            break;
        case 's':
            out += number(second, wide);
            break;
        case 't':
            // The count of t is not used: "t" and "tt" both write the full "AM" or "PM".
            out += hour < 12 ? "AM" : "PM";
            break;
        default:
            break;
        }
    }
    return out;
}

bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1..12; parseDateByPattern checks this before calling. Leap rule example:
    // 2024 and 2000 are leap years, 1900 is not.
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

} // namespace

std::string patternFromStrftime(const std::string& format) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Ordinary characters and a lone final % are copied. Letters of the pattern form are
        // quoted so they are not read as fields: "h" becomes "'h'", and a quote becomes "''".
        if (c != '%' || i + 1 == format.size()) {
            if (isFieldLetter(c) || c == '\'')
                out += c == '\'' ? std::string("''") : std::string("'") + c + "'";
            else
                out += c;
            continue;
        }
        char spec = format[++i];
        // Modifiers of the C library: %Ey, %Od, %-d, %_d ...
        while ((spec == 'E' || spec == 'O' || spec == '-' || spec == '_' || spec == '0' ||
                spec == '^' || spec == '#') &&
               i + 1 < format.size())
            spec = format[++i];
        switch (spec) {
        case 'd':
            out += "dd";
            break;
        // %e pads the day with a space in the C library; the single d here writes it without
        // padding.
        case 'e':
            out += "d";
            break;
        case 'm':
            out += "MM";
            break;
        case 'Y':
            out += "yyyy";
            break;
        case 'y':
            out += "yy";
            break;
        case 'H':
            out += "HH";
            break;
        case 'k':
            out += "H";
            break;
        case 'I':
            out += "hh";
            break;
        case 'l':
            out += "h";
            break;
        case 'M':
            out += "mm";
            break;
        case 'S':
            out += "ss";
            break;
        case 'p':
            out += "tt";
            break;
        case 'T':
            out += "HH:mm:ss";
            break;
        case 'R':
            out += "HH:mm";
            break;
        case 'D':
            out += "MM/dd/yy";
            break;
        case 'F':
            out += "yyyy-MM-dd";
            break;
        case 'r':
            out += "hh:mm:ss tt";
            break;
        case '%':
            out += '%';
            break;
        default:
            break; // names of days and months, zones: not part of a short form
        }
    }
    return out;
}

std::string formatDateByPattern(const CalendarDate& date, const std::string& pattern) {
    // Time fields in a date pattern write as 0, with h giving 12.
    return render(pattern, date, 0, 0, 0);
}

std::string formatTimeByPattern(int hour, int minute, int second, const std::string& pattern) {
    // The empty CalendarDate makes any date field in a time pattern write as zeros.
    return render(pattern, CalendarDate{}, hour, minute, second);
}

std::optional<CalendarDate> parseDateByPattern(const std::string& text,
                                               const std::string& pattern) {
    // Both the text and the pattern are trimmed, so surrounding blanks in either are ignored.
    const std::string trimmed = util::trimText(text);
    CalendarDate date;
    bool haveDay = false;
    bool haveMonth = false;
    bool haveYear = false;
    std::size_t pos = 0;
    for (const Piece& p : pieces(util::trimText(pattern))) {
        if (p.field == 0) {
            // Literal text must match character for character at the current position.
            if (trimmed.compare(pos, p.text.size(), p.text) != 0)
                return std::nullopt;
            pos += p.text.size();
            continue;
        }
        if (p.field != 'd' && p.field != 'M' && p.field != 'y')
            return std::nullopt; // a date pattern holds no time fields
        // Digits are read greedily up to the field's maximum. Under "dd/MM/yy", "5/3/24" reads day
        // 5, month 3 and year 2024.
        const std::size_t most = p.field == 'y' ? 4 : 2;
        std::size_t digits = 0;
        int value = 0;
        while (pos < trimmed.size() && digits < most && trimmed[pos] >= '0' &&
               trimmed[pos] <= '9') {
            value = value * 10 + (trimmed[pos] - '0');
            ++pos;
            ++digits;
        }
        // Fails when no digit was read or when one more digit follows the maximum, as in "123" for
        // dd.
        if (digits == 0 || (pos < trimmed.size() && trimmed[pos] >= '0' && trimmed[pos] <= '9'))
            return std::nullopt;
        if (p.field == 'd') {
            date.day = value;
            haveDay = true;
        } else if (p.field == 'M') {
            date.month = value;
            haveMonth = true;
        } else {
            // One- and three-digit years are rejected; two digits are taken as 2000 plus the
            // value.
            if (digits != 2 && digits != 4)
                return std::nullopt;
            date.year = digits == 2 ? 2000 + value : value;
            haveYear = true;
        }
    }
    // Text left over, or a field the pattern never had, fails. A field that appears twice keeps
    // its last value.
    if (pos != trimmed.size() || !haveDay || !haveMonth || !haveYear)
        return std::nullopt;
    // Checks the calendar: 31/04 fails because April has 30 days, and 29/02/2023 fails while
    // 29/02/2024 passes.
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > daysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

} // namespace dates
