// Entry sequence of the updater.
#pragma once

#include <functional>

class Tfrmdaltraupdate;

namespace ui {

// Creates the application and runs the entry sequence; the answer is the process exit code.
// `sozinho`: no other copy works on this installation; otherwise the user is told so and the
// program ends with kOutraCopiaExitCode.
int Dodevuri_rodova(int argc, char** argv, bool sozinho = true);

inline constexpr int kOutraCopiaExitCode = 3;

// The sequence once the application object exists: main window (creation step), confirmation
// window, then the main message loop only when the user confirmed. `criaPrincipal` makes the
// main window; empty means a plain Tfrmdaltraupdate.
int executaSequencia(const std::function<Tfrmdaltraupdate*()>& criaPrincipal = {});

} // namespace ui
