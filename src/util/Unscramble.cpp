#include "util/Unscramble.h"

// Works on the bytes of the 8-bit text, so the subtraction wraps within 0..255 whatever the code
// page; a first character that is not a digit leaves the rest as it is (k = 0).
namespace util {

std::string Unscramble(const std::string& value) {
    if (value.empty()) {
        return {};
    }
    const char first = value.front();
    const int k = (first >= '0' && first <= '9') ? first - '0' : 0;
    std::string plain;
    plain.reserve(value.size() - 1);
    for (std::size_t i = 1; i < value.size(); ++i) {
        const unsigned code = static_cast<unsigned char>(value[i]);
        plain.push_back(static_cast<char>(static_cast<unsigned char>(code + 256u - 3u * k)));
    }
    return plain;
}

} // namespace util
