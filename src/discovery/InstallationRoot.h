// The installation root derived from lines 4 and 5 of Sys_info.INI.
#pragma once

#include <string>

namespace discovery {

// Takes `line5` when it is not blank after trimming (as read, untrimmed), else `line4`; drops its
// last character and then every character up to the last folder separator ('\' or '/'), which
// is kept. Empty when no separator is left, that is when no installation root can be derived.
std::string installationRoot(const std::string& line4, const std::string& line5);

} // namespace discovery
