#include "db/ScriptSplitter.h"

#include <array>
#include <string_view>

namespace db {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Index just past the quoted text or comment that starts at `i`, or `i` when none starts there.
// An unclosed one runs to the end of the text.
std::size_t skipQuotedOrComment(const std::string& s, std::size_t i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
        std::size_t j = i + 1;
        while (true) {
            j = s.find(c, j);
            if (j == std::string::npos)
                return s.size();
            if (j + 1 < s.size() && s[j + 1] == c) { // a doubled quote stays inside
                j += 2;
                continue;
            }
            return j + 1;
        }
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        std::size_t j = s.find('\n', i);
        return j == std::string::npos ? s.size() : j + 1;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        std::size_t j = s.find("*/", i + 2);
        return j == std::string::npos ? s.size() : j + 2;
    }
    return i;
}

bool isComment(const std::string& s, std::size_t i) {
    return i + 1 < s.size() &&
           ((s[i] == '-' && s[i + 1] == '-') || (s[i] == '/' && s[i + 1] == '*'));
}

std::string upper(std::string_view word) {
    std::string result(word);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// The blank-separated words of `text`, upper-cased, each with the index just past it.
struct Word {
    std::string text;
    std::size_t end;
};
std::vector<Word> leadingWords(const std::string& text, std::size_t count) {
    std::vector<Word> words;
    std::size_t i = 0;
    while (words.size() < count) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i == text.size())
            break;
        std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        words.push_back({upper(std::string_view(text).substr(start, i - start)), i});
    }
    return words;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// `text` without its comments and the blanks around what is left.
std::string withoutComments(const std::string& text) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isComment(text, i)) {
            i = skipQuotedOrComment(text, i);
            result += ' ';
        } else {
            result += text[i++];
        }
    }
    return trimmed(result);
}

// A command word of the command-line tool, which accepts it cut down to its first `shortest`
// letters.
struct CommandWord {
    std::string_view full;
    std::size_t shortest;
};

bool matches(const std::string& word, const CommandWord& command) {
    return word.size() >= command.shortest && word.size() <= command.full.size() &&
           command.full.substr(0, word.size()) == word;
}

template <std::size_t N>
bool matchesAny(const std::string& word, const std::array<CommandWord, N>& commands) {
    for (const CommandWord& command : commands)
        if (matches(word, command))
            return true;
    return false;
}

// SET options of the command-line tool: display and session settings of the tool itself.
constexpr std::array<CommandWord, 22> kToolSetOptions{{
    {"AUTODDL", 4},
    {"BAIL", 4},
    {"BLOB", 4},
    {"BLOBDISPLAY", 11},
    {"COUNT", 5},
    {"ECHO", 4},
    {"EXPLAIN", 7},
    {"HEADING", 7},
    {"LIST", 4},
    {"MAXROWS", 7},
    {"ROWCOUNT", 8},
    {"NAMES", 5},
    {"PLAN", 4},
    {"PLANONLY", 8},
    {"STATS", 4},
    {"WIDTH", 5},
    {"WARNINGS", 8},
    {"WNG", 3},
    {"SQLDA_DISPLAY", 13},
    {"EXEC_PATH_DISPLAY", 17},
    {"KEEP_TRAN_PARAMS", 9},
    {"PER_TABLE_STATS", 7},
}};

// Commands of the command-line tool that only show, write or leave; none changes the database.
constexpr std::array<CommandWord, 9> kToolCommands{{
    {"BLOBDUMP", 8},
    {"BLOBVIEW", 8},
    {"EDIT", 4},
    {"HELP", 4},
    {"?", 1},
    {"OUTPUT", 3},
    {"SHOW", 4},
    {"EXIT", 4},
    {"QUIT", 4},
}};

ScriptItem classify(std::string text) {
    const std::vector<Word> words = leadingWords(text, 3);
    auto word = [&words](std::size_t i) {
        return i < words.size() ? words[i].text : std::string();
    };
    auto restAfter = [&](std::size_t i) {
        return trimmed(std::string_view(text).substr(words[i].end));
    };

    if (word(0) == "SET") {
        if (words.size() == 1)
            return {ScriptItemKind::ClientCommand, std::move(text), {}};
        if (word(1) == "TERM" || word(1) == "CMDSEP") {
            std::vector<Word> rest = leadingWords(restAfter(1), 1);
            if (rest.empty())
                return {ScriptItemKind::Unsupported, std::move(text),
                        "SET TERM needs the new terminator"};
            // The terminator keeps the letters as written.
            const std::string afterWord = restAfter(1);
            std::string terminator = afterWord.substr(0, rest[0].end);
            // Anything but comments after the new terminator makes the command a bad one, as the
            // engine's tool reads it: a line like UPDATE T SET TERMINAL = 1, rewritten into a
            // terminator change, must stop the script instead of being dropped.
            const std::string extra = withoutComments(afterWord.substr(rest[0].end));
            if (!extra.empty())
                return {ScriptItemKind::Unsupported, std::move(text),
                        "Expected end of statement after the new terminator " + terminator +
                            ", encountered " + extra.substr(0, 60)};
            return {ScriptItemKind::SetTerminator, std::move(text), std::move(terminator)};
        }
        if (word(1) == "SQL")
            return {word(2) == "DIALECT" ? ScriptItemKind::ClientCommand : ScriptItemKind::Sql,
                    std::move(text),
                    {}};
        if (matches(word(1), {"TIME", 4}))
            return {word(2) == "ZONE" ? ScriptItemKind::Sql : ScriptItemKind::ClientCommand,
                    std::move(text),
                    {}};
        if (matchesAny(word(1), kToolSetOptions))
            return {ScriptItemKind::ClientCommand, std::move(text), {}};
        return {ScriptItemKind::Sql, std::move(text), {}};
    }
    if (matchesAny(word(0), kToolCommands))
        return {ScriptItemKind::ClientCommand, std::move(text), {}};
    if (word(0) == "PAUSE") {
        std::string prompt = words.size() > 1 ? restAfter(0) : "Press ENTER to continue";
        return {ScriptItemKind::Prompt, std::move(text), std::move(prompt)};
    }
    if (matches(word(0), {"INPUT", 2}))
        return {ScriptItemKind::Unsupported, std::move(text),
                "INPUT is not supported: a script must hold all of its statements"};
    if (word(0) == "SHELL")
        return {ScriptItemKind::Unsupported, std::move(text),
                "SHELL is not supported: a script runs no operating-system commands"};
    if (word(0) == "CONNECT" || ((word(0) == "CREATE" || word(0) == "DROP") &&
                                 (word(1) == "DATABASE" || word(1) == "SCHEMA")))
        return {ScriptItemKind::Unsupported, std::move(text),
                word(0) + " " + (word(0) == "CONNECT" ? std::string() : word(1) + " ") +
                    "is not supported: a script runs on the database being updated"};
    return {ScriptItemKind::Sql, std::move(text), {}};
}

// Adds the statement `raw` (without its terminator) unless it is empty; a SET TERM changes
// `terminator` at once, for the text that follows.
void addStatement(const std::string& raw, std::string& terminator, std::vector<ScriptItem>& items) {
    std::size_t begin = 0;
    while (begin < raw.size()) {
        if (isBlank(raw[begin])) {
            ++begin;
        } else if (isComment(raw, begin)) {
            begin = skipQuotedOrComment(raw, begin);
        } else {
            break;
        }
    }
    std::size_t end = raw.size();
    while (end > begin && isBlank(raw[end - 1]))
        --end;
    if (begin == end)
        return;
    ScriptItem item = classify(raw.substr(begin, end - begin));
    if (item.kind == ScriptItemKind::SetTerminator)
        terminator = item.detail;
    items.push_back(std::move(item));
}

} // namespace

std::vector<ScriptItem> splitScript(const std::vector<std::string>& lines) {
    std::string text;
    std::size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 1;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }

    std::vector<ScriptItem> items;
    std::string terminator = ";";
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t past = skipQuotedOrComment(text, i);
        if (past != i) {
            i = past;
        } else if (text.compare(i, terminator.size(), terminator) == 0) {
            const std::size_t length = terminator.size();
            addStatement(text.substr(start, i - start), terminator, items);
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    addStatement(text.substr(start), terminator, items);
    return items;
}

bool isDropStatement(const std::string& text) {
    std::vector<Word> words = leadingWords(text, 1);
    return !words.empty() && words[0].text == "DROP";
}

} // namespace db
