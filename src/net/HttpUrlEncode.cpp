/*
 * Percent-encodes, byte by byte, only what cannot stand in a request line; "a b" becomes "a%20b".
 */
#include "net/HttpUrlEncode.h"

#include <cstring>

namespace net {

std::string encodeUrl(const std::string& url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // % itself is kept, so an existing "%20" is not encoded a second time.
        if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

} // namespace net
