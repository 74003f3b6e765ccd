// Text rules for lines read from files, listings and servers.
#pragma once

#include <cstddef>
#include <string>

namespace util {

// Removes leading and trailing blanks and control characters (every byte up to ' ').
std::string trimText(const std::string& text);

// Up to `count` characters of `text` from column `first` (columns counted from 1); empty when
// the text is shorter than `first`.
std::string columnText(const std::string& text, std::size_t first, std::size_t count);

} // namespace util
