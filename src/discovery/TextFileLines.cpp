#include "discovery/TextFileLines.h"

#include "discovery/ConfigReadError.h"

#include <cerrno>
#include <fstream>
#include <string>

namespace discovery {

namespace {

// Why the system refused to read, in the user's words (the library's own text is English).
std::string motivoDeLeitura(int code) {
    switch (code) {
    case EISDIR:
        return "é uma pasta, não um arquivo";
    case EACCES:
    case EPERM:
        return "acesso negado";
    case EIO:
        return "erro de entrada e saída do disco";
    default:
        return "erro de leitura (código " + std::to_string(code) + ")";
    }
}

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
    errno = 0;
    try {
        while (result.lines_.size() < maxLines && readLine(in, text))
            result.lines_.push_back(text);
    } catch (const std::exception&) {
        // The stream buffer reports a failed system read (a folder of that name, say) by throwing;
        // errno still tells why.
        throw ConfigReadError(path, motivoDeLeitura(errno));
    }
    return result;
}

std::string TextFileLines::line(std::size_t number) const {
    if (number == 0 || number > lines_.size())
        return {};
    return lines_[number - 1];
}

} // namespace discovery
