/*
 * Trims lines and cuts fixed columns from them, working on bytes.
 */
#include "util/LineText.h"

namespace util {

namespace {

// Compared as unsigned so bytes above 127, such as accented letters in 8-bit text, are not taken
// as blanks.
bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::string trimText(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string columnText(const std::string& text, std::size_t first, std::size_t count) {
    // Column 0 gives empty text, like a start past the end; substr clips count at the end, so
    // column 5 of "abcdef" with count 10 gives "ef".
    if (first == 0 || text.size() < first)
        return {};
    return text.substr(first - 1, count);
}

} // namespace util
