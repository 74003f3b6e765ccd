// The company launcher in the installation's start folder, and the copy an update keeps of it.
#pragma once

namespace update {

inline constexpr const char* kLauncherFile = "TarvEmpr.exe";
inline constexpr const char* kLauncherOldFile = "TarvEmpr.old";

} // namespace update
