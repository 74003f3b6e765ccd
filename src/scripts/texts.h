// Texts that the script-update window shows, character for character.
#pragma once

namespace scripts::texts {

// No Firebird client library among the candidates of ARRUMA_LIB.
inline constexpr const char* kFirebirdClientMissing =
    "Arquivo do Firebird fbclient.dll não encontrado.";

// Label of the script-error notice, followed by the report's full name.
inline constexpr const char* kScriptSalvo = "SCRIPT EM EXECUÇÃO SALVO: ";
// The same notice when the report could not be written, followed by its name and the reason.
inline constexpr const char* kRelatorioNaoSalvo = "SCRIPT EM EXECUÇÃO NÃO PÔDE SER SALVO: ";

// An alias of the database list whose database location is unknown; the alias goes between.
inline constexpr const char* kAliasSemLocal = "Alias ";
inline constexpr const char* kAliasSemLocalFim =
    " sem banco de dados no BDE: os scripts desta base não foram aplicados.";

// An error that carried no text of its own.
inline constexpr const char* kUnknownError = "Erro desconhecido ao atualizar os scripts.";

} // namespace scripts::texts
