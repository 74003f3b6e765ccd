#include "platform/InstanceLock.h"

#include <windows.h>

namespace platform {

// A named mutex in the Global namespace, so a run scheduled in another session (the Task
// Scheduler's) and one started at the desktop see each other. The system closes the handle of a
// killed process, and the name goes with the last handle.
InstanceLock::InstanceLock(const std::string& folder) {
    const std::string name = "Global\\" + instanceLockName(folder); // ASCII only
    const std::wstring wide(name.begin(), name.end());
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (mutex == nullptr) {
        return; // access denied: another user's copy holds it
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return;
    }
    handle_ = mutex;
    held_ = true;
}

InstanceLock::~InstanceLock() {
    if (handle_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(handle_));
    }
}

} // namespace platform
