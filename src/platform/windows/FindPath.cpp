#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>

namespace platform {

// Names are compared without case by the file system itself; existence is all there is to find.
std::optional<std::string> findPath(const std::string& path) {
    if (path.empty() || GetFileAttributesW(toWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    return path;
}

bool exists(const std::string& path) {
    return findPath(path).has_value();
}

} // namespace platform
