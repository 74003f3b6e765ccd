/*
 * Flushes all C and C++ output streams, then exits with the given code.
 */
#include "shell/ProgramExit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace shell {

void encerraPrograma(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(code);
}

} // namespace shell
