#include "discovery/InstallationRoot.h"

#include "util/LineText.h"

namespace discovery {

std::string installationRoot(const std::string& line4, const std::string& line5) {
    std::string path = util::trimText(line5).empty() ? line4 : line5;
    if (path.empty())
        return {};
    path.pop_back();
    // The file may come from Windows or be written for this machine: accept both separators.
    const auto last = path.find_last_of("\\/");
    if (last == std::string::npos)
        return {};
    return path.substr(0, last + 1);
}

} // namespace discovery
