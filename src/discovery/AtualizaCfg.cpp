/*
 * Reads atualiza.cfg from the current folder by line position: host, port text, passive flag,
 * second-password flag and an optional script server. ftpPortNumber then turns the port text into
 * a checked number, throwing with the user's own text when it is not a port.
 */
#include "discovery/AtualizaCfg.h"

#include "discovery/CurrentFolderFile.h"
#include "discovery/TextFileLines.h"
#include "platform/Platform.h"
#include "util/LineText.h"

#include <stdexcept>

namespace discovery {

namespace {

bool equalsIgnoringCase(const std::string& text, const char* word) {
    std::size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= text.size())
            return false;
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != word[i])
            return false;
    }
    // Equal only when the text ends where the word does, so "falsey" does not match.
    return i == text.size();
}

} // namespace

std::optional<AtualizaCfg> readAtualizaCfg() {
    const auto file = findInCurrentFolder("atualiza.cfg");
    if (!file)
        return std::nullopt;
    const auto lines = TextFileLines::read(*file, 5);
    AtualizaCfg cfg;
    cfg.host = lines.line(1);
    cfg.portText = lines.line(2);
    // Passive unless the third line is exactly "false" in any letter case; an empty line stays
    // passive.
    cfg.passive = !equalsIgnoringCase(lines.line(3), "false");
    cfg.secondPassword = !lines.line(4).empty();
    const std::string server = lines.line(5);
    const std::string trimmed = util::trimText(server);
    // Kept only when it holds a dot, as a host name like "ftp.x.com" does; the untrimmed text is
    // what gets stored.
    if (!trimmed.empty() && trimmed.find('.') != std::string::npos)
        cfg.scriptServer = server;
    return cfg;
}

int ftpPortNumber(const std::string& portText) {
    const std::string digits = util::trimText(portText);
    // Five digits at most: every port fits, and longer text cannot overflow the sum.
    bool valid = !digits.empty() && digits.size() <= 5;
    long value = 0;
    for (std::size_t i = 0; valid && i < digits.size(); ++i) {
        const char c = digits[i];
        valid = c >= '0' && c <= '9';
        value = value * 10 + (c - '0');
    }
    if (!valid || value < 1 || value > 65535)
        throw std::invalid_argument("A porta \"" + platform::systemTextToUtf8(portText) +
                                    "\" do arquivo atualiza.cfg (linha 2) não é um número de "
                                    "porta válido.");
    return static_cast<int>(value);
}

} // namespace discovery
