#include "platform/Platform.h"

#include <sys/statvfs.h>

namespace platform {

// There are no drive letters here: the machine is told by the file system that holds "/".
std::optional<std::uint32_t> volumeSerial(const std::string& /*root*/) {
    struct statvfs info {};
    if (::statvfs("/", &info) != 0) {
        return std::nullopt;
    }
    // The low half of the id: eight hexadecimal digits, like a volume serial number.
    return static_cast<std::uint32_t>(info.f_fsid & 0xFFFFFFFFul);
}

} // namespace platform
