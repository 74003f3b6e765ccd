/*
 * Hands the bare-name lookup to the platform layer's path search, unchanged.
 */
#include "discovery/CurrentFolderFile.h"

#include "platform/Platform.h"

namespace discovery {

std::optional<std::string> findInCurrentFolder(const std::string& bareName) {
    return platform::findPath(bareName);
}

} // namespace discovery
