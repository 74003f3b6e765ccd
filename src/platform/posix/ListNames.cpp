/*
 * Lists the entries of a folder whose names match a mask, sorted without regard to case; the
 * folder is found through findPath, and an empty folder name means the current one.
 */
#include "platform/NameCase.h"
#include "platform/NameMask.h"
#include "platform/Platform.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

std::vector<std::string> listNames(const std::string& folder, const std::string& mask) {
    std::vector<std::string> names;
    const std::optional<std::string> found =
        folder.empty() ? std::optional<std::string>(".") : findPath(folder);
    if (!found) {
        return names;
    }
    std::error_code ec;
    fs::directory_iterator it(*found, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Entries whose name begins with '.' are left out, as are empty names.
        if (!name.empty() && name.front() != '.' && matchesMask(name, mask)) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

} // namespace platform
