/*
 * Converts text to UTF-8 by way of the wide form that toWide produces.
 */
#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>

namespace platform {

std::string systemTextToUtf8(const std::string& text) {
    const std::wstring wide = toWide(text);
    // Empty input, or a failed size query, gives an empty string.
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    // The first call, with no buffer, returns the byte count needed. Because an explicit length is
    // passed, no terminating NUL is counted, so the second call fills the string exactly.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

} // namespace platform
