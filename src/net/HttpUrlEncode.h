// Addresses as the download client sends them: characters that may not stand in a request line
// are percent-encoded, everything else (reserved characters, existing %xx escapes) is kept.
#pragma once

#include <string>

namespace net {

// `url` with blanks, control characters, bytes above 127 and the characters " < > \ ^ ` { | }
// replaced by %XX (upper-case hexadecimal).
std::string encodeUrl(const std::string& url);

} // namespace net
