/*
 * Builds the lock name from the folder's canonical path, or from the text as given when
 * weakly_canonical fails. Trailing separators are trimmed and the text is lower-cased on Windows.
 * It is then hashed with 64-bit FNV-1a and printed as 16 hex digits after "DaltraUpdate-".
 */
#include "platform/InstanceLock.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

std::string instanceLockName(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    std::string key = ec ? folder : canonical.string();
    // Because `size() > 1` is checked, a lone "/" is kept and hashes as "/", not as empty text.
    while (key.size() > 1 && (key.back() == '/' || key.back() == '\\')) {
        key.pop_back();
    }
#ifdef _WIN32
    for (char& c : key) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
#endif
    // FNV-1a: a short, fixed-width name whatever the folder's length or characters.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("DaltraUpdate-") + text;
}

} // namespace platform
