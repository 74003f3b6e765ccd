// One copy of the updater at a time per installation. The system releases the lock with the
// process, so a run that was killed never keeps the next one out.
#pragma once

#include <string>

namespace platform {

class InstanceLock {
  public:
    // Tries once, without waiting, to take the lock of the installation started in `folder`.
    explicit InstanceLock(const std::string& folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the installation's lock (or the lock could not be made).
    bool held() const { return held_; }

  private:
    bool held_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The name the lock carries for `folder`: the same folder gives the same name however it is
// written (relative, trailing separator, and on Windows letter case).
std::string instanceLockName(const std::string& folder);

} // namespace platform
