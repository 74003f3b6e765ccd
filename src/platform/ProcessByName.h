// Running programs found and ended by their executable file name.
#pragma once

#include <string>

namespace platform {

// Whether a running process has the executable file name `name` (letter case ignored).
bool PROCESSO_ATIVO(const std::string& name);

// Ends every process whose executable file name or full executable text is `name` (letter case
// ignored); the answer is the result of the last termination, false when none matched.
bool FINALIZA_PROCESSO(const std::string& name);

} // namespace platform
