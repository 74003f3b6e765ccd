// Configuration files of the installation: line reading, Sys_info.INI and the installation root
// rule, whatever bytes the file holds.
#include "FuzzTempFile.h"

#include "discovery/ConfigReadError.h"
#include "discovery/InstallationRoot.h"
#include "discovery/SysInfoFile.h"
#include "discovery/TextFileLines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzInputFile(data, size);
    try {
        const auto lines = discovery::TextFileLines::read(path, 5);
        (void)discovery::installationRoot(lines.line(4), lines.line(5));
        (void)discovery::readSysInfo(path);
    } catch (const discovery::ConfigReadError&) {
    }
    return 0;
}
