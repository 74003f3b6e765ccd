#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>
#include <winsvc.h>

namespace platform {

// The service manager's own answer, as "sc query NAME" shows it (STATE 4 RUNNING): no command to
// start and no localised text to read.
ServiceState serviceState(const std::string& name, const std::function<void()>&) {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager)
        return ServiceState::Unknown;
    ServiceState state = ServiceState::Unknown;
    SC_HANDLE service = OpenServiceW(manager, toWide(name).c_str(), SERVICE_QUERY_STATUS);
    if (service) {
        SERVICE_STATUS status = {};
        if (QueryServiceStatus(service, &status))
            state = status.dwCurrentState == SERVICE_RUNNING ? ServiceState::Running
                                                             : ServiceState::NotRunning;
        CloseServiceHandle(service);
    } else if (GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST) {
        state = ServiceState::NotRunning;
    }
    CloseServiceHandle(manager);
    return state;
}

} // namespace platform
