// What the command line asks of a start. No argument keeps the start as it always was: the
// windows, with a person at the keyboard.
#pragma once

#include <string>
#include <vector>

namespace startup {

enum class StartMode {
    Windows,    // no argument
    Unattended, // --automatico or /automatico: the same steps with nobody to click
    Help,       // --help, -h, /?
    Version,    // --version
    Invalid,    // anything else: named in `unknown`
};

struct StartOptions {
    StartMode mode = StartMode::Windows;
    std::string unknown;
};

// `arguments` without the program's own name. Qt's own options (-platform …) are left to Qt and
// never reach here.
StartOptions parseStartOptions(const std::vector<std::string>& arguments);

// The answer to --help, in the shops' language.
std::string helpText(const std::string& programName);

} // namespace startup
