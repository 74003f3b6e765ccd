// Text rules applied to the lines of configuration files.
#pragma once

#include <cstddef>
#include <string>

namespace discovery {

// Removes leading and trailing blanks and control characters (every byte up to ' ').
std::string trimText(const std::string& text);

// Up to `count` characters of `text` from column `first` (columns counted from 1); empty when
// the text is shorter than `first`.
std::string columnText(const std::string& text, std::size_t first, std::size_t count);

} // namespace discovery
