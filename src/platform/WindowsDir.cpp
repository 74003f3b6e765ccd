/*
 * Forwards to windowsFolder and returns its answer unchanged, an empty one included.
 */
#include "platform/WindowsDir.h"
#include "platform/Platform.h"

namespace platform {

std::string ExtractWindowsDir() {
    return windowsFolder();
}

} // namespace platform
