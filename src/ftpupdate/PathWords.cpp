/*
 * Small text helpers for paths and listing lines; on POSIX a path also splits on '/'.
 */
#include "ftpupdate/PathWords.h"

#include "util/LineText.h"

namespace ftpupdate {

namespace {

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\';
#else
    return c == '\\' || c == '/';
#endif
}

} // namespace

std::string PASTA_ACIMA(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1]))
            return path.substr(0, i - 1);
    return path;
}

std::string ULTIMA_PALAVRA(const std::string& line) {
    const std::string text = util::trimText(line);
    const auto space = text.rfind(' ');
    // Keeping the space in the taken text does no harm, since the result is trimmed again: "a b  c
    // " gives "c".
    const std::size_t from = space == std::string::npos ? 0 : space;
    return util::trimText(text.substr(from, 1000));
}

} // namespace ftpupdate
