// The rewrite a stored script gets before it runs, and the split of a stored script text into
// lines. Pure text rules: no engine involved.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace scripts {

// `text` with the letters a to z turned into capitals; every other byte is kept.
std::string upperAZ(std::string_view text);

// `text` without the blanks and control characters around it.
std::string trimBlanks(std::string_view text);

// The two passes applied to a script before it runs: a line holding COMMIT WORK (any letter case)
// becomes one blank, since the script must run in one transaction; a line holding SET TERM becomes
// "SET CMDSEP " followed by the trimmed, upper-cased line from its ninth character on (at most 100
// characters), the runner's spelling of the terminator change.
void prepareScriptLines(std::vector<std::string>& lines);

// The lines of a stored script text. CR LF, a lone LF and a lone CR each end a line; a line break
// at the very end adds no empty line. Bytes are kept as they are.
std::vector<std::string> splitScriptText(std::string_view text);

} // namespace scripts
