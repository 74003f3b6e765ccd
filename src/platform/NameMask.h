// Windows file masks: '*' stands for any run of characters, '?' for one character, letter case
// is ignored, and a mask that ends in ".*" also takes names without a period ("A*.*" finds the
// folder "AB"), as FindFirstFileW does.
#pragma once

#include <string>

namespace platform {

bool matchesMask(const std::string& name, const std::string& mask);

} // namespace platform
