// The status-bar text of each discovery outcome, exactly as the user sees it (UTF-8); the run
// log records the same text.
#pragma once

#include "update/InstallationDiscovery.h"

namespace update {

// nullptr for DiscoveryOutcome::Status::None (the status bar keeps its text).
const char* discoveryStatusText(DiscoveryOutcome::Status status);

} // namespace update
