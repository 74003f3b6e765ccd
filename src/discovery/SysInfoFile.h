// Reading of Sys_info.INI, the installation's line-oriented description file.
#pragma once

#include <string>

namespace discovery {

// DLL folder: line 4 of "Sys_info.INI" in the current folder, else of the parent folder's file;
// empty when neither exists or the file has fewer than four lines. Used exactly as read.
// Throws ConfigReadError when a file exists but cannot be read.
std::string readDllFolder();

} // namespace discovery
