// What the confirmation window asks a person to make sure of, checked by the program itself:
// none of the suite's programs in the start folder is running, for the update replaces their
// files.
#pragma once

#include <optional>
#include <string>

namespace unattended {

// The first program file ("*.exe") of `folder` that is running, other than `ownName` (the
// updater itself); none when every one is closed.
std::optional<std::string> runningSuiteProgram(const std::string& folder,
                                               const std::string& ownName);

} // namespace unattended
