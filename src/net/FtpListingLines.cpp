/*
 * Cuts a LIST reply into lines, one string for each line, with its LF or CR LF removed.
 */
#include "net/FtpListingLines.h"

namespace net {

std::vector<std::string> splitListingLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // With no LF left, the rest of the text is the last line; so "a\nb" gives "a", "b" and
        // "a\n" gives only "a".
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Only one CR just before the LF is dropped: "x\r\n" gives "x", while a CR elsewhere in
        // the line stays.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = next;
    }
    return lines;
}

} // namespace net
