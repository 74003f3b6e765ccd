// The BDE alias of the company database of a Tarv-Empresa installation.
#pragma once

#include <string>

namespace discovery {

// Chosen from the files of the current folder, first match wins: line 1 of "TARVEMPRESA.CFG" as
// read; line 1, columns 15-44, trimmed, of "SYS_INFO_TARVEMPRESA.INI"; "@74239746F7" when
// "online.cfg" exists; else "VEZUZORUDO". Throws ConfigReadError when a chosen file cannot be read.
std::string companyDatabaseAlias();

} // namespace discovery
