// The run log: what each run did, kept in the start folder for the maker's support.
// Lines go to DaltraUpdate.log, which rotates at about 1 MB and keeps a few older files. A log
// that cannot be written never stops the run: its lines are then dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace runlog {

inline constexpr const char* kLogFileName = "DaltraUpdate.log";
inline constexpr std::size_t kMaxLogBytes = 1024 * 1024;
inline constexpr std::size_t kKeptOldLogs = 3;

// Opens (appending) the log in `folder`; false when it cannot be written. Opening again closes
// the previous log first.
bool open(const std::string& folder, std::size_t maxBytes = kMaxLogBytes,
          std::size_t keptOldLogs = kKeptOldLogs);
void close();
bool isOpen();

// A text that must never reach the log (a password, or its scrambled form as stored): from now
// on it is written as "***" wherever it appears in a line. Empty texts are ignored.
void addSecret(const std::string& secret);

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

} // namespace runlog
