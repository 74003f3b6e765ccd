// Reading of Sys_info.INI, the installation's line-oriented description file.
#pragma once

#include <optional>
#include <string>

namespace discovery {

// DLL folder: line 4 of "Sys_info.INI" in the current folder, else of the parent folder's file;
// empty when neither exists or the file has fewer than four lines. Used exactly as read.
// Throws ConfigReadError when a file exists but cannot be read.
std::string readDllFolder();

// What discovery takes from one Sys_info.INI.
struct SysInfo {
    std::string alias;            // line 1, columns 15-114, trimmed
    std::string dllFolder;        // line 4 as read
    std::string installationRoot; // by the installation root rule; empty when none can be derived
};

// Reads the Sys_info.INI named by `fullName` (letter case of its name ignored; no fallback to
// the parent folder). Empty when the file does not exist. Throws ConfigReadError when it exists
// but cannot be read.
std::optional<SysInfo> readSysInfo(const std::string& fullName);

} // namespace discovery
