// SQL text of the service-file distribution, built by concatenation as the updater always has;
// every spliced value has its single quotes doubled.
#pragma once

#include <string>

namespace servicefile {

// The local database's service file.
inline constexpr const char* kCaminhoServicoQuery = "select CAMINHO_SERVICO FROM VERSAO;";

// Whether VERSAO has the column `column` (upper case): one row, column CT.
std::string versaoColumnCountQuery(const std::string& column);
// The value of `column` of VERSAO (its first row is used).
std::string versaoColumnQuery(const std::string& column);

// A client or company number as it may be spliced into SQL: its decimal digits without leading
// zeros; "0" for an empty text or anything that is not made of digits alone.
std::string installationNumber(const std::string& text);

// The server's rows for the service file `nome` of this client and company (both numbers as
// installationNumber gives them), one clause per line.
std::string arquivosQuery(const std::string& nome, const std::string& cliente,
                          const std::string& empresa);

// This machine's record of the file `nome`.
std::string arquivoBaixadoQuery(const std::string& nome, const std::string& hd);

// Records the installed version; `dataSql` is the date literal as DATA_SQL gives it.
std::string insertArquivoBaixado(const std::string& nome, const std::string& hd,
                                 const std::string& dataSql, const std::string& hora);
std::string updateArquivoBaixado(const std::string& nome, const std::string& hd,
                                 const std::string& dataSql, const std::string& hora);

} // namespace servicefile
