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
// The same notice when only the start of the report could be written (a full disk).
inline constexpr const char* kRelatorioParcial = "SCRIPT EM EXECUÇÃO SALVO EM PARTE: ";

// A database whose rows or objects another program holds; the entry goes between, the engine's
// text follows.
inline constexpr const char* kBaseEmUso = "Os scripts da base ";
inline constexpr const char* kBaseEmUsoFim =
    " não foram aplicados: ela está em uso por outro programa, que bloqueia o que o script "
    "altera. Feche os aplicativos e tente de novo.";

// Lead of an error of the script update around the scripts; the error's own text follows.
inline constexpr const char* kErroAtualizacaoScripts = "Erro na atualização dos scripts: ";

// An alias of the database list whose database location is unknown; the alias goes between.
inline constexpr const char* kAliasSemLocal = "Alias ";
inline constexpr const char* kAliasSemLocalFim =
    " sem banco de dados no BDE: os scripts desta base não foram aplicados.";

// Lead of a failure report whose script ran but whose commit the engine refused; the engine's
// text follows. Plain ASCII, like the note below: the report is written in the system's code page.
inline constexpr const char* kCommitFalhou =
    "O script rodou, mas o commit falhou e o que ele fez foi desfeito: ";
// Last line of the error text of every failure report.
inline constexpr const char* kNotaDefinicoes =
    "Obs.: as definicoes (CREATE, ALTER, DROP ...) que rodaram antes do erro ja estao gravadas na "
    "base: o script nao e tudo-ou-nada.";

// An error that carried no text of its own.
inline constexpr const char* kUnknownError = "Erro desconhecido ao atualizar os scripts.";

} // namespace scripts::texts
