// The update with nobody at the keyboard (--automatico): the same steps as the windows, from
// the start folder, with every message written to the run log instead of shown, and the outcome
// given as the program's exit code.
#pragma once

#include <string>

namespace unattended {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitWithErrors = 1;
inline constexpr int kExitScriptFailed = 2;
// The same code as a failed script: the windows end the program with it too.
inline constexpr int kExitNoFtpConnection = 2;
inline constexpr int kExitNotStarted = 3;

// One run from the current folder (the start folder). `ownName` is the updater's file name,
// never taken for a suite program that is running. Returns the exit code; never waits for
// anyone.
int runUnattended(const std::string& ownName);

} // namespace unattended
