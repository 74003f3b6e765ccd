// The Windows folder, where the older installations keep their settings.
#pragma once

#include <string>

namespace platform {

// The Windows folder, without a trailing separator unless it is a root; empty when unknown.
std::string ExtractWindowsDir();

} // namespace platform
