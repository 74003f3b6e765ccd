// The program's 8-bit texts are in the ANSI code page; the W functions want UTF-16.
#pragma once

#include <string>

namespace platform {

std::wstring toWide(const std::string& text);
std::string toAnsi(const std::wstring& text);

} // namespace platform
