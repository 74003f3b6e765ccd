// Deployment values are stored scrambled in the program.
#pragma once

#include <string>

// Plain text of a scrambled value: first character a digit k, every following byte raised by 3k.
namespace util {

std::string Unscramble(const std::string& value);

} // namespace util
