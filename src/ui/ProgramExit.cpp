/*
 * Writes the exit code to the run log, flushes the C++ and C output streams, then ends the process
 * with std::exit.
 */
#include "ui/ProgramExit.h"

#include "runlog/RunLog.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace ui {

void encerraPrograma(int code) {
    runlog::info("Fim: código de saída " + std::to_string(code));
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(code);
}

} // namespace ui
