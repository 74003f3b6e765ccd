// Text helpers of the update run: the folder above a path, the last word of a listing line.
#pragma once

#include <string>

namespace ftpupdate {

// Removes characters from the end up to and including the last separator ('\\'; on POSIX also
// '/'): "C:\A\B\" gives "C:\A\B", "C:\A\B" gives "C:\A". A path without one is returned as is.
std::string PASTA_ACIMA(const std::string& path);

// The trimmed text after the last space of the trimmed line (the whole trimmed line when it has
// none), taken at most 1,000 characters from the last space.
std::string ULTIMA_PALAVRA(const std::string& line);

} // namespace ftpupdate
