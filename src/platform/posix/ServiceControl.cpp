/*
 * Starts or stops a named service by running systemctl through launchHidden.
 */
#include "platform/Platform.h"

namespace platform {

bool controlService(ServiceCommand command, const std::string& name) {
    return launchHidden(std::string("systemctl ") +
                        (command == ServiceCommand::Stop ? "stop " : "start ") + name);
}

} // namespace platform
