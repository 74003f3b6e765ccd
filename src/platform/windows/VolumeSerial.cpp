/*
 * Reads the serial number of the volume at the given root path, or gives none when
 * GetVolumeInformationW fails.
 */
#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>

namespace platform {

std::optional<std::uint32_t> volumeSerial(const std::string& root) {
    DWORD serial = 0;
    if (!GetVolumeInformationW(toWide(root).c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr,
                               0)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(serial);
}

} // namespace platform
