#include "ftpupdate/PathWords.h"

namespace ftpupdate {

namespace {

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\';
#else
    return c == '\\' || c == '/';
#endif
}

std::string trimmed(const std::string& text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && static_cast<unsigned char>(text[start]) <= ' ')
        ++start;
    while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(start, end - start);
}

} // namespace

std::string PASTA_ACIMA(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1]))
            return path.substr(0, i - 1);
    return path;
}

std::string ULTIMA_PALAVRA(const std::string& line) {
    const std::string text = trimmed(line);
    const auto space = text.rfind(' ');
    const std::size_t from = space == std::string::npos ? 0 : space;
    return trimmed(text.substr(from, 1000));
}

} // namespace ftpupdate
