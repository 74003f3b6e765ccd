/*
 * Reads Sys_info.INI lines through TextFileLines, which yields empty text for missing lines, so a
 * short file gives empty fields instead of failing.
 */
#include "discovery/SysInfoFile.h"

#include "discovery/CurrentFolderFile.h"
#include "discovery/InstallationRoot.h"
#include "discovery/TextFileLines.h"
#include "platform/Platform.h"
#include "util/LineText.h"

namespace discovery {

namespace {

const char* const sysInfoName = "Sys_info.INI";

} // namespace

std::string readDllFolder() {
    auto found = findInCurrentFolder(sysInfoName);
    if (!found)
        found = platform::findPath(std::string("..") + platform::separator() + sysInfoName);
    if (!found)
        return {};
    return TextFileLines::read(*found, 4).line(4);
}

std::optional<SysInfo> readSysInfo(const std::string& fullName) {
    const auto found = platform::findPath(fullName);
    if (!found)
        return std::nullopt;
    const auto lines = TextFileLines::read(*found, 5);
    SysInfo info;
    // columnText takes up to 100 characters from column 15, and the blanks around them are then
    // trimmed.
    info.alias = util::trimText(util::columnText(lines.line(1), 15, 100));
    info.dllFolder = lines.line(4);
    info.installationRoot = installationRoot(lines.line(4), lines.line(5));
    return info;
}

} // namespace discovery
