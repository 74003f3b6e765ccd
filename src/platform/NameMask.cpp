/*
 * Matches the whole mask first. When the mask ends in ".*", it matches again with those two
 * characters dropped, so "A*.*" fails on "AB" (no period) but then "A*" takes it.
 */
#include "platform/NameMask.h"

#include <cstddef>

namespace platform {

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Greedy match with one backtrack point for the last '*': linear in practice, no recursion.
bool matchPlain(const std::string& name, const std::string& mask, std::size_t maskEnd) {
    std::size_t n = 0;
    std::size_t m = 0;
    std::size_t starMask = std::string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < maskEnd && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < maskEnd && (mask[m] == '?' || upper(mask[m]) == upper(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match empty text, so "ab*" takes "ab".
    while (m < maskEnd && mask[m] == '*') {
        ++m;
    }
    return m == maskEnd;
}

} // namespace

bool matchesMask(const std::string& name, const std::string& mask) {
    // An empty name or an empty mask never matches, not even against "*".
    if (name.empty() || mask.empty()) {
        return false;
    }
    if (matchPlain(name, mask, mask.size())) {
        return true;
    }
    const bool dotStarEnd = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
    return dotStarEnd && matchPlain(name, mask, mask.size() - 2);
}

} // namespace platform
