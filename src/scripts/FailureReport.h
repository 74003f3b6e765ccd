// The report a failing script leaves behind: its file name and its lines. The start-up of the
// updater refuses to run while such a file lies in the start folder.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scripts {

// `text` with every `find` replaced by `replacement`.
std::string TROCA_CARACTER(std::string_view text, char find, std::string_view replacement);

// The longest file name, in bytes, that the file systems the program runs on hold.
// Saved reports in the start folder, which keep the updater from starting.
inline constexpr const char* kSavedReportMask = "SCRIPT_ERRO*.*";

inline constexpr std::size_t kMaxFileNameBytes = 255;
#ifdef _WIN32
// The longest full path the system's file calls take by name (MAX_PATH less its NUL).
inline constexpr std::size_t kMaxPathBytes = 259;
#endif

// Full name of the report: `pathInicio`, the separator, "SCRIPT_ERRO_DT_", the date with "/" as
// "-", "_HR_", the time with ":" as "-", one blank, the database entry and ".TXT". Characters
// that cannot stand in a file name (a database entry may be a path) become "_", and the entry is
// cut so that the name holds at most kMaxFileNameBytes bytes (on Windows also so that the full
// name holds at most kMaxPathBytes).
std::string reportFileName(const std::string& pathInicio, const std::string& shortDate,
                           const std::string& longTime, const std::string& entry);

// The report's lines: the failure message inside a comment of six lines, then the script as it
// ran with "SET CMDSEP" written back as "SET TERM".
std::vector<std::string> reportLines(const std::string& message,
                                     const std::vector<std::string>& script);

// How writing a report went.
struct ReportWrite {
    // The file was made: it lies on disk, whole or in part, and keeps the updater from starting.
    bool onDisk = false;
    // Empty when the report was written whole; otherwise why not, in Portuguese.
    std::optional<std::string> problem;
};

// Writes `lines` ended by CR LF into `path`, replacing a file of that name. When not all of it can
// be written (a full disk), what was written stays: the error text comes first.
ReportWrite writeReport(const std::string& path, const std::vector<std::string>& lines);

} // namespace scripts
