// Discovery's outcome as the run log records it.
#pragma once

#include "update/InstallationDiscovery.h"

namespace update {

void logDiscoveryOutcome(const DiscoveryOutcome& outcome);

} // namespace update
