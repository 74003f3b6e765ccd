#include "util/Unscramble.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UnscrambleCase {
    std::string scrambled;
    std::string plain;
};

TEST(Unscramble, TurnsScrambledValuesBack) {
    using namespace std::string_literals;
    const UnscrambleCase cases[] = {
        {"", ""},
        {"5", ""},
        {"1def", "abc"},
        {"3jkl", "abc"},
        {"0abc", "abc"},
        // No digit in front: the rest stays as it is.
        {"xabc", "abc"},
        {" abc", "abc"},
        {"-def", "def"},
        // Bytes wrap within 0..255: 20 - 27 + 256 = 249, 0 - 3 + 256 = 253.
        {"9\x14"s, "\xf9"s},
        {"1\x00"s, "\xfd"s},
        // 8-bit characters of the code page are bytes like any other (0xE7 + 6 = 0xED).
        {"2\xed\x67"s, "\xe7\x61"s},
    };
    for (const UnscrambleCase& c : cases) {
        EXPECT_EQ(util::Unscramble(c.scrambled), c.plain) << "scrambled: " << c.scrambled;
    }
}

TEST(Unscramble, ReversesTheScrambledFormForEveryKeyAndByte) {
    for (int k = 0; k <= 9; ++k) {
        std::string plain;
        std::string scrambled(1, static_cast<char>('0' + k));
        for (int code = 0; code < 256; ++code) {
            plain.push_back(static_cast<char>(code));
            scrambled.push_back(static_cast<char>((code + 3 * k) % 256));
        }
        EXPECT_EQ(util::Unscramble(scrambled), plain) << "k = " << k;
    }
}

} // namespace
