// SQL text of the script update, built by concatenation as the script server and the local
// databases expect it; every spliced value has its single quotes doubled.
#pragma once

#include <string>

namespace scripts {

// Whether the local database has the VERSAO table (column CT holds the count).
std::string versaoExistsSql();
std::string createVersaoSql();
std::string insertFirstVersaoSql();
std::string readVersaoSql();
// "update versao set versao='<version>';"
std::string versionUpdateSql(const std::string& version);

// Released scripts of `tipo` above `version` on the script server: their count (column ct), and
// their program and version in version order.
std::string countPendingSql(const std::string& tipo, const std::string& version);
std::string listPendingSql(const std::string& tipo, const std::string& version);
// The text of one script (column texto).
std::string scriptTextSql(const std::string& programa, const std::string& versao);

// Position of the progress bar after `done` of `pending` scripts: 100 / pending × done rounded to
// the nearest whole number, halves to even. A list that grew after the count never shows more
// than 100.
int progressPosition(int pending, int done);

} // namespace scripts
