#include "scriptserver/DayCacheFile.h"

#include "discovery/ConfigReadError.h"
#include "discovery/CurrentFolderFile.h"
#include "discovery/TextFileLines.h"

#include <filesystem>
#include <fstream>
#include <system_error>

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
    const std::string temporary = target + ".novo";
    {
        std::ofstream out(temporary, std::ios::out | std::ios::binary | std::ios::trunc);
        out << dates::formatShortDate(date) << "\r\n" << address << "\r\n";
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace scriptserver
