/*
 * Keeps the system's short date and long time patterns, read on first use and falling back to the
 * Brazilian forms when no locale gives one. A pinned pair, guarded by a mutex, overrides them. The
 * public formatting and parsing functions fetch a pattern first and then hand it to DatePattern.
 */
#include "dates/ShortDate.h"

#include "dates/DatePattern.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace dates {

namespace {

const char* const brazilianShortDate = "dd/MM/yyyy";
const char* const brazilianLongTime = "HH:mm:ss";

struct Patterns {
    std::string shortDate;
    std::string longTime;
};

#ifdef _WIN32
std::string localeInfo(LCTYPE type, const char* fallback) {
    wchar_t text[128] = {};
    // A return of 0 means failure, and then the Brazilian fallback is used.
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, text, 128) <= 0)
        return fallback;
    std::string narrow;
    for (const wchar_t* c = text; *c; ++c)
        narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
    return narrow;
}

Patterns systemPatterns() {
    return {localeInfo(LOCALE_SSHORTDATE, brazilianShortDate),
            localeInfo(LOCALE_STIMEFORMAT, brazilianLongTime)};
}
#else
// The LC_TIME locale as the environment names it (LC_ALL, then LC_TIME, then LANG).
std::string timeLocaleName() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "C";
}

bool isUnsetLocale(const std::string& name) {
    // "C.UTF-8" and similar names also count as unset.
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

Patterns systemPatterns() {
    const std::string name = timeLocaleName();
    if (isUnsetLocale(name))
        return {brazilianShortDate, brazilianLongTime};
    // A locale name the system does not have gives null, and then the fallback applies.
    locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!locale)
        return {brazilianShortDate, brazilianLongTime};
    // Both formats are converted before freelocale, because the strings nl_langinfo_l returns
    // belong to the locale.
    Patterns patterns{patternFromStrftime(nl_langinfo_l(D_FMT, locale)),
                      patternFromStrftime(nl_langinfo_l(T_FMT, locale))};
    freelocale(locale);
    // A conversion that leaves nothing falls back to the Brazilian form.
    if (patterns.shortDate.empty())
        patterns.shortDate = brazilianShortDate;
    if (patterns.longTime.empty())
        patterns.longTime = brazilianLongTime;
    return patterns;
}
#endif

std::mutex patternsLock;
std::optional<Patterns> pinned;

const Patterns& currentPatterns() {
    // Read once, on the first call; the initialisation of a function-local static is thread-safe.
    static const Patterns system = systemPatterns();
    return pinned ? *pinned : system;
}

Patterns patterns() {
    std::lock_guard<std::mutex> guard(patternsLock);
    // Returns a copy, so callers keep no reference to `pinned` once the lock is released.
    return currentPatterns();
}

} // namespace

std::string shortDatePattern() {
    return patterns().shortDate;
}

std::string longTimePattern() {
    return patterns().longTime;
}

void pinDatePatterns(const std::string& shortDate, const std::string& longTime) {
    std::lock_guard<std::mutex> guard(patternsLock);
    // Only two empty texts unpin. If just one text is empty, that pattern is pinned as empty.
    if (shortDate.empty() && longTime.empty())
        pinned.reset();
    else
        pinned = Patterns{shortDate, longTime};
}

std::string formatShortDate(const CalendarDate& date) {
    return formatDateByPattern(date, shortDatePattern());
}

std::optional<CalendarDate> parseShortDate(const std::string& text) {
    return parseDateByPattern(text, shortDatePattern());
}

std::string formatLongTimeOfDay(int hour, int minute, int second) {
    return formatTimeByPattern(hour, minute, second, longTimePattern());
}

CalendarDate localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace dates
