// The one way the program ends itself with an exit code, from anywhere, even inside nested modal
// loops (leaving the event loop would return into the caller, which would carry on).
#pragma once

namespace ui {

// Flushes the standard streams and ends the process with `code` at once.
[[noreturn]] void encerraPrograma(int code);

} // namespace ui
