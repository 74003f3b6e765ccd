/*
 * Turns one fetched output column into text, choosing by the column's type with the null flag bit
 * removed. Integers follow the column's scale, floats take the shortest form that reads back the
 * same, and dates and times are written year-month-day and hours:minutes:seconds. A type with no
 * case throws DbError naming the column.
 */
#include "db/FirebirdValueText.h"

#include "db/DbError.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace db {

namespace {

// memcpy reads the value whatever the alignment of the column buffer.
template <class T> T readAs(const char* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// A scaled integer (NUMERIC/DECIMAL) with `scale` digits after the point when scale < 0.
std::string scaledText(std::int64_t value, int scale) {
    bool negative = value < 0;
    // Work in unsigned so the most negative value keeps its magnitude.
    std::uint64_t magnitude = negative ? ~std::uint64_t(value) + 1 : std::uint64_t(value);
    std::string digits = std::to_string(magnitude);
    if (scale > 0)
        digits.append(std::size_t(scale), '0');
    else if (scale < 0) {
        std::size_t decimals = std::size_t(-scale);
        // Leading zeros make room for "0.": the value 5 at scale -3 becomes "0005" and then
        // "0.005". The value -12345 at scale -2 gives "-123.45", and 7 at scale 2 gives "700".
        if (digits.size() <= decimals)
            digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, ".");
    }
    return negative ? "-" + digits : digits;
}

template <class T> std::string floatText(T value) {
    char buffer[64];
    // With no format given, to_chars writes the shortest text that converts back to the same
    // value.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Firebird dates count days from 17 Nov 1858; the civil date follows H. Hinnant's algorithm.
std::string dateText(ISC_DATE date) {
    std::int64_t z = std::int64_t(date) - 40587 + 719468; // days since 0000-03-01
    // Floor division puts days before 0000-03-01 into the right 400-year era of 146097 days. Years
    // are counted from March, so a January or February date belongs to the next civil year.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day));
    return buffer;
}

// Firebird times count 1/10000 s since midnight.
std::string timeText(ISC_TIME time) {
    // For example, 451234567 is 45123 seconds and 4567 ten-thousandths, written 12:32:03.4567, and
    // a fraction of 5000 is trimmed to ".5". The trim always stops at a nonzero digit, since the
    // fraction is not zero.
    unsigned fraction = time % 10000;
    unsigned seconds = time / 10000;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    std::string text = buffer;
    if (fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%04u", fraction);
        std::string decimals = buffer;
        while (decimals.back() == '0')
            decimals.pop_back();
        text += decimals;
    }
    return text;
}

} // namespace

std::string firebirdValueText(const XSQLVAR& var) {
    const char* data = var.sqldata;
    switch (var.sqltype & ~1) {
    case SQL_TEXT: {
        std::string text(data, std::size_t(var.sqllen));
        // CHAR values come padded with spaces. An all-space value gives npos, and npos + 1 wraps
        // to 0, so the whole value is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    case SQL_VARYING:
        // A VARCHAR buffer starts with its two-byte length, which is why bindOutput adds
        // sizeof(short) to its size.
        return std::string(data + sizeof(short), std::size_t(readAs<unsigned short>(data)));
    case SQL_SHORT:
        return scaledText(readAs<short>(data), var.sqlscale);
    case SQL_LONG:
        return scaledText(readAs<ISC_LONG>(data), var.sqlscale);
    case SQL_INT64:
        return scaledText(readAs<ISC_INT64>(data), var.sqlscale);
    case SQL_FLOAT:
        return floatText(readAs<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return floatText(readAs<double>(data));
    case SQL_TYPE_DATE:
        return dateText(readAs<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return timeText(readAs<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        auto stamp = readAs<ISC_TIMESTAMP>(data);
        return dateText(stamp.timestamp_date) + " " + timeText(stamp.timestamp_time);
    }
    case SQL_BOOLEAN:
        return readAs<unsigned char>(data) ? "true" : "false";
    default:
        throw DbError("column " + std::string(var.aliasname, std::size_t(var.aliasname_length)) +
                      " has a type without a text form (" + std::to_string(var.sqltype & ~1) + ")");
    }
}

} // namespace db
