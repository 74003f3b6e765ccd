#include "discovery/AliasStore.h"

#include "discovery/AliasTexts.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace discovery {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string envValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Collects the lines of one alias while the store file is read line by line, so only that
// alias's lines are ever held in memory.
class SectionCollector {
  public:
    explicit SectionCollector(std::string_view alias) : alias_(alias) {}

    // False once the wanted section is complete and the rest of the file does not matter.
    bool take(std::string_view line) {
        if (first_) {
            first_ = false;
            // A byte-order mark that editors put before the first line.
            if (line.substr(0, 3) == "\xEF\xBB\xBF")
                line.remove_prefix(3);
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view content = trimBlanks(line);
        if (content.empty() || content.front() == ';')
            return true;
        if (content.front() == '[')
            return header(content);
        const auto equals = content.find('=');
        if (state_ == State::Wanted && equals != std::string_view::npos) {
            // Handed out as NAME=value, whatever blanks the hand that wrote it put around them.
            std::string plain(trimBlanks(content.substr(0, equals)));
            plain += '=';
            plain += trimBlanks(content.substr(equals + 1));
            lines_.push_back(std::move(plain));
        }
        return true;
    }

    // A line over the length cap: skipped, but when it is a header it still ends the section
    // above it, so the lines after it cannot join that alias.
    bool takeOverlong(std::string_view start) {
        first_ = false;
        const std::string_view content = trimBlanks(start);
        if (!content.empty() && content.front() == '[')
            return header(std::string_view()); // names no alias
        return true;
    }

    bool found() const { return found_; }
    std::vector<std::string>& lines() { return lines_; }

  private:
    enum class State { Outside, Wanted, Other };

    bool header(std::string_view content) {
        if (state_ == State::Wanted)
            return false; // the first section of a name is the one the engine answers with
        state_ = State::Outside;
        if (content.size() < 2 || content.back() != ']')
            return true;
        const std::string_view name = trimBlanks(content.substr(1, content.size() - 2));
        if (name.empty())
            return true;
        if (sameAliasName(name, alias_)) {
            state_ = State::Wanted;
            found_ = true;
        } else {
            state_ = State::Other;
        }
        return true;
    }

    std::string_view alias_;
    bool first_ = true;
    State state_ = State::Outside;
    bool found_ = false;
    std::vector<std::string> lines_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The message is UTF-8 throughout: the alias and the path are in the system's code page, and a
// message half in one and half in the other is shown garbled on Windows.
[[noreturn]] void throwNotFound(const std::string& alias) {
    throw AliasError(alias_texts::kAliasNaoEncontrado + platform::systemTextToUtf8(alias));
}

[[noreturn]] void throwUnreadable(const std::string& storePath) {
    throw AliasError(alias_texts::kCadastroIlegivel + platform::systemTextToUtf8(storePath));
}

} // namespace

bool sameAliasName(std::string_view a, std::string_view b) {
    a = trimBlanks(a);
    b = trimBlanks(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    }
    return true;
}

std::string aliasStorePath() {
    const std::string chosen = envValue("DALTRA_ALIAS_FILE");
    if (!chosen.empty())
        return chosen;
#ifdef _WIN32
    // Aliases belong to the machine, not to one copy of the updater: every installation folder
    // and every program of the suite on it sees the same ones, as with the engine itself.
    std::string base = envValue("ProgramData");
    if (base.empty())
        base = envValue("ALLUSERSPROFILE");
    if (base.empty())
        base = "C:\\ProgramData";
    if (base.back() != '\\' && base.back() != '/')
        base += '\\';
    return base + "DaltraUpdate\\aliases.ini";
#else
    return "/etc/daltraupdate/aliases.ini";
#endif
}

std::vector<std::string> aliasParameters(const std::string& alias) {
    return aliasParametersFrom(aliasStorePath(), alias);
}

std::vector<std::string> aliasParametersFrom(const std::string& storePath,
                                             const std::string& alias) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(storePath.c_str(), "rb"));
    if (!file) {
        // No store on the machine: the engine knows no alias at all.
        if (errno == ENOENT || errno == ENOTDIR)
            throwNotFound(alias);
        throwUnreadable(storePath);
    }

    SectionCollector collector(alias);
    std::string line;
    bool overlong = false;
    bool wantMore = true;
    auto finishLine = [&] {
        wantMore = overlong ? collector.takeOverlong(line) : collector.take(line);
        line.clear();
        overlong = false;
    };

    char buffer[16 * 1024];
    while (wantMore) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        for (std::size_t i = 0; i < got && wantMore; ++i) {
            if (buffer[i] == '\n') {
                finishLine();
            } else if (!overlong) {
                if (line.size() < kMaxAliasStoreLine)
                    line.push_back(buffer[i]);
                else
                    overlong = true;
            }
        }
        if (got < sizeof buffer) {
            if (std::ferror(file.get()))
                throwUnreadable(storePath);
            if (wantMore && (!line.empty() || overlong))
                finishLine();
            break;
        }
    }

    if (!collector.found())
        throwNotFound(alias);
    return std::move(collector.lines());
}

} // namespace discovery
