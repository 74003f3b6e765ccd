// Letter case of file and program names as Windows treats them: only the ASCII letters fold, so
// the answers do not depend on the locale and are the same on every OS.
#pragma once

#include <string>

namespace platform {

std::string upperAscii(std::string text);
bool equalIgnoringCase(const std::string& a, const std::string& b);
// Order of names in a listing: case-folded first, then byte order so that the result is stable.
bool lessIgnoringCase(const std::string& a, const std::string& b);

} // namespace platform
