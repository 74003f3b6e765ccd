// Shared routines of the updater.
#pragma once

#include <string>

// Plain text of a scrambled value: first character a digit k, every following byte raised by 3k.
std::string Unscramble(const std::string& value);

// The Windows folder, without a trailing separator unless it is a root; empty when unknown.
std::string ExtractWindowsDir();

// Whether a running process has the executable file name `name` (letter case ignored).
bool PROCESSO_ATIVO(const std::string& name);

// Ends every process whose executable file name or full executable text is `name` (letter case
// ignored); the answer is the result of the last termination, false when none matched.
bool FINALIZA_PROCESSO(const std::string& name);
