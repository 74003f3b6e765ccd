// The console of whoever started the program, for the answers to --help and --version: a
// Windows window program has none of its own.
#pragma once

namespace platform {

// Writes the standard output to the console of the parent process where it has one and the
// standard output goes nowhere yet. Nothing to do elsewhere.
void attachParentConsole();

} // namespace platform
