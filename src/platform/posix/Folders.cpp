#include "platform/Platform.h"

#include <filesystem>
#include <system_error>

namespace platform {

char separator() {
    return '/';
}

std::string currentFolder() {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    return ec ? std::string() : folder.string();
}

bool setCurrentFolder(const std::string& folder) {
    const std::optional<std::string> found = findPath(folder);
    if (!found) {
        return false;
    }
    std::error_code ec;
    std::filesystem::current_path(*found, ec);
    return !ec;
}

// No Windows folder here; the callers' candidates beneath it then never exist.
std::string windowsFolder() {
    return {};
}

} // namespace platform
