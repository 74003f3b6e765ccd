/*
 * Reads and writes the day cache file that keeps the script server's address for one day. Both
 * functions look for the file in the current folder regardless of letter case. Reading turns any
 * ConfigReadError into no result, and writing replaces the file whole.
 */
#include "scriptserver/DayCacheFile.h"

#include "discovery/ConfigReadError.h"
#include "discovery/CurrentFolderFile.h"
#include "discovery/TextFileLines.h"
#include "platform/DurableFile.h"

namespace scriptserver {

std::optional<DayCacheLines> readDayCacheFile() {
    const std::optional<std::string> path = discovery::findInCurrentFolder(kDayCacheFileName);
    if (!path) {
        return std::nullopt;
    }
    try {
        const auto lines = discovery::TextFileLines::read(*path, 2);
        return DayCacheLines{lines.line(1), lines.line(2)};
    } catch (const discovery::ConfigReadError&) {
        return std::nullopt; // unreadable: resolve as if it were not there
    }
}

bool writeDayCacheFile(const dates::CalendarDate& date, const std::string& address) {
    // An existing file keeps its name as written on disk.
    const std::string target =
        discovery::findInCurrentFolder(kDayCacheFileName).value_or(kDayCacheFileName);
    // The date format written here must be one that parseShortDate reads back, or a cache written
    // today would never count as today's.
    return platform::writeFileDurably(platform::systemPath(target),
                                      dates::formatShortDate(date) + "\r\n" + address + "\r\n");
}

} // namespace scriptserver
