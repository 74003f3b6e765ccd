#include "discovery/TextFileLines.h"

#include "discovery/ConfigReadError.h"

#include <fstream>

namespace discovery {

namespace {

// Reads one line into `text`; false when the file had already ended.
bool readLine(std::istream& in, std::string& text) {
    text.clear();
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const auto next = buffer->sbumpc();
        if (next == std::char_traits<char>::eof())
            break;
        any = true;
        const char c = std::char_traits<char>::to_char_type(next);
        if (c == '\n')
            break;
        if (text.size() < TextFileLines::maxLineLength)
            text.push_back(c);
    }
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return any;
}

} // namespace

TextFileLines TextFileLines::read(const std::string& path, std::size_t maxLines) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open())
        throw ConfigReadError(path, "o arquivo não pôde ser aberto");

    TextFileLines result;
    std::string text;
    try {
        while (result.lines_.size() < maxLines && readLine(in, text))
            result.lines_.push_back(text);
    } catch (const std::exception& e) {
        // The stream buffer reports a failed system read (a folder of that name, say) by throwing.
        throw ConfigReadError(path, e.what());
    }
    return result;
}

std::string TextFileLines::line(std::size_t number) const {
    if (number == 0 || number > lines_.size())
        return {};
    return lines_[number - 1];
}

} // namespace discovery
