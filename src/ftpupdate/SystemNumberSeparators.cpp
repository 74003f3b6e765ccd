#include "ftpupdate/ProgressTexts.h"

#ifdef _WIN32
#include "platform/windows/AnsiText.h"
#include <windows.h>
#else
#include <clocale>
#endif

namespace ftpupdate {

namespace {

#ifdef _WIN32
std::string localeText(LCTYPE item) {
    wchar_t text[16] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, item, text, 16) <= 0)
        return {};
    return platform::toAnsi(text);
}
#endif

} // namespace

NumberSeparators systemNumberSeparators() {
    NumberSeparators separators;
#ifdef _WIN32
    const std::string thousands = localeText(LOCALE_STHOUSAND);
    const std::string decimal = localeText(LOCALE_SDECIMAL);
#else
    // The environment's numeric category is read and the previous one put back, so that the
    // rest of the program keeps writing and reading numbers with a full stop.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previous = current ? current : "C";
    std::string thousands;
    std::string decimal;
    if (std::setlocale(LC_NUMERIC, "")) {
        const std::lconv* conv = std::localeconv();
        thousands = conv && conv->thousands_sep ? conv->thousands_sep : "";
        decimal = conv && conv->decimal_point ? conv->decimal_point : "";
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
#endif
    if (!decimal.empty()) {
        separators.decimal = decimal;
        separators.thousands = thousands;
    }
    return separators;
}

} // namespace ftpupdate
