/*
 * Reads the system folder named by dir_sist.cfg and normalises folder text so that file names can
 * be appended to it directly.
 */
#include "discovery/SystemFolderOverride.h"

#include "discovery/CurrentFolderFile.h"
#include "discovery/TextFileLines.h"
#include "platform/Platform.h"

namespace discovery {

std::optional<std::string> readSystemFolderOverride() {
    const auto file = findInCurrentFolder("dir_sist.cfg");
    if (!file)
        return std::nullopt;
    return TextFileLines::read(*file, 1).line(1);
}

std::string withTrailingSeparator(const std::string& folder) {
    // Either separator counts, so a Windows-style path read on POSIX does not get a second one.
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        return folder;
    return folder + platform::separator();
}

} // namespace discovery
