/*
 * Stops or starts a service by running "net stop NAME" or "net start NAME" through launchHidden;
 * any command other than Stop starts it.
 */
#include "platform/Platform.h"

namespace platform {

bool controlService(ServiceCommand command, const std::string& name) {
    return launchHidden(std::string("net ") +
                        (command == ServiceCommand::Stop ? "stop " : "start ") + name);
}

} // namespace platform
