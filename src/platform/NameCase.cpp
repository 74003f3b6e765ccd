/*
 * Folding touches only the bytes 'a' to 'z'. Other bytes, including those above 127, compare as
 * they are, so the results do not depend on the locale.
 */
#include "platform/NameCase.h"

#include <algorithm>

namespace platform {

namespace {
unsigned char upperByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
} // namespace

std::string upperAscii(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
    }
    return text;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperByte(static_cast<unsigned char>(x)) ==
                      upperByte(static_cast<unsigned char>(y));
           });
}

// Take "abc" against "ABC": neither comes first once folded, and they are equal ignoring case, so
// byte order decides and "ABC" comes first because 'A' < 'a'. Names that differ only in case
// therefore get a fixed order instead of being treated as equivalent.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const bool folded =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return upperByte(static_cast<unsigned char>(x)) <
                   upperByte(static_cast<unsigned char>(y));
        });
    if (folded) {
        return true;
    }
    if (equalIgnoringCase(a, b)) {
        return a < b;
    }
    return false;
}

} // namespace platform
