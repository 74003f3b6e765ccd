// Finding a configuration file by its bare name in the current folder, as Windows finds it.
#pragma once

#include <optional>
#include <string>

namespace discovery {

// The name of the entry `bareName` in the process's current folder as it is written on disk
// (letter case ignored), looked up now; empty when there is none.
std::optional<std::string> findInCurrentFolder(const std::string& bareName);

} // namespace discovery
