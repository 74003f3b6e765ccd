/*
 * Normalises stored script text. It upper-cases ASCII letters only, trims bytes at or below a
 * blank, applies the two rewrites run before execution, and splits text into lines at any
 * line-break form.
 */
#include "scripts/ScriptText.h"

namespace scripts {

std::string upperAZ(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // Only ASCII a to z change, so the bytes of multi-byte characters are never altered.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::string trimBlanks(std::string_view text) {
    // Every byte up to 0x20 counts as blank, so tabs and other control characters are trimmed too;
    // bytes above 0x7F are kept.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) {
        ++first;
    }
    std::size_t last = text.size();
    while (last > first && blank(text[last - 1])) {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

void prepareScriptLines(std::vector<std::string>& lines) {
    for (std::string& line : lines) {
        // The whole line is replaced, so any other text on a line holding COMMIT WORK is dropped
        // as well.
        if (upperAZ(line).find("COMMIT WORK") != std::string::npos) {
            line = " ";
        }
    }
    for (std::string& line : lines) {
        const std::string trimmed = upperAZ(trimBlanks(line));
        // Example: "  set term ^ ;" trims and upper-cases to "SET TERM ^ ;", and substr(8) gives "
        // ^ ;", so the line becomes "SET CMDSEP  ^ ;" with two blanks.
        if (trimmed.find("SET TERM") != std::string::npos) {
            // From the ninth character on: the blank after "SET TERM" stays in the new line.
            line = "SET CMDSEP " + (trimmed.size() > 8 ? trimmed.substr(8, 100) : std::string());
        }
    }
}

std::vector<std::string> splitScriptText(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // A CR directly followed by LF counts as one break. Example: "a\r\n\r" gives the lines
            // "a" and "".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Text after the last break becomes the final line; a trailing break leaves start at the end,
    // so no empty line is added.
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

} // namespace scripts
