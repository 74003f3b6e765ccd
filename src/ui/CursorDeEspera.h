// The wait cursor over the whole application while a blocking step runs (a database or network
// call that can take seconds with nothing else on screen). Taken down before any message box.
#pragma once

namespace ui {

class CursorDeEspera {
  public:
    CursorDeEspera();
    ~CursorDeEspera();
    CursorDeEspera(const CursorDeEspera&) = delete;
    CursorDeEspera& operator=(const CursorDeEspera&) = delete;

    // How many are up right now; readable from any thread (tests watch it during a wait).
    static int ativos();
};

} // namespace ui
