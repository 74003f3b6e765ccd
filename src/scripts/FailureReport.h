// The report a failing script leaves behind: its file name and its lines. The start-up of the
// updater refuses to run while such a file lies in the start folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scripts {

// `text` with every `find` replaced by `replacement`.
std::string TROCA_CARACTER(std::string_view text, char find, std::string_view replacement);

// Full name of the report: `pathInicio`, the separator, "SCRIPT_ERRO_DT_", the date with "/" as
// "-", "_HR_", the time with ":" as "-", one blank, the database entry and ".TXT". Characters
// that cannot stand in a file name (a database entry may be a path) become "_".
std::string reportFileName(const std::string& pathInicio, const std::string& shortDate,
                           const std::string& longTime, const std::string& entry);

// The report's lines: the failure message inside a comment of six lines, then the script as it
// ran with "SET CMDSEP" written back as "SET TERM".
std::vector<std::string> reportLines(const std::string& message,
                                     const std::vector<std::string>& script);

// Writes `lines` ended by CR LF into `path`, replacing a file of that name. Empty when written;
// otherwise the reason, in Portuguese.
std::optional<std::string> writeReport(const std::string& path,
                                       const std::vector<std::string>& lines);

} // namespace scripts
