// Reads an SQL script as the engine's command-line tool does: lines become statements ended by the
// terminator in force (";" at first), which counts only outside '…' and "…" (a doubled quote stays
// inside) and outside -- and /* */ comments. SET TERM / SET CMDSEP change the terminator for what
// follows and are themselves ended by the terminator in force. The tool's client-side commands are
// told apart from the statements that go to the engine.
#pragma once

#include <string>
#include <vector>

namespace db {

enum class ScriptItemKind {
    Sql,           // a statement for the engine
    SetTerminator, // SET TERM / SET CMDSEP; `detail` is the new terminator
    ClientCommand, // a command of the command-line tool with no effect on the database
    Prompt,        // PAUSE: asks for input; `detail` is the prompt
    Unsupported,   // a client command that cannot be honoured here; `detail` says why
};

struct ScriptItem {
    ScriptItemKind kind;
    // The statement as written, from its first character that is not blank or comment to its
    // last that is not blank, without the terminator.
    std::string text;
    std::string detail;

    bool operator==(const ScriptItem&) const = default;
};

// The items of a script in order. Empty statements are left out. Text after the last terminator
// that is more than blanks and comments is the last item: the script's end ends it.
std::vector<ScriptItem> splitScript(const std::vector<std::string>& lines);

// True when `text` (a statement's text) starts with the word DROP.
bool isDropStatement(const std::string& text);

} // namespace db
