// Splits the text of a LIST reply into its lines.
#pragma once

#include <string>
#include <vector>

namespace net {

// Lines end with LF or CR LF; the ends are dropped. A last line without an end still counts,
// an end at the very end of the text opens no extra empty line.
std::vector<std::string> splitListingLines(const std::string& text);

} // namespace net
