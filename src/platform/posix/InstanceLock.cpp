#include "platform/InstanceLock.h"

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

// A lock file in the temporary folder rather than in the installation, so a read-only
// installation folder still gets its guard. flock belongs to the open file, which the system
// closes with the process; O_CLOEXEC keeps programs the updater starts from inheriting it.
InstanceLock::InstanceLock(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) {
        dir = "/tmp";
    }
    const std::string path = (dir / (instanceLockName(folder) + ".lock")).string();
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
    } else {
        ::close(fd_);
        fd_ = -1;
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_); // the file stays: removing it could race a starting copy onto a new inode
    }
}

} // namespace platform
