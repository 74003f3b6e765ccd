// Texts of the alias store and the alias parameter lookup, as the user sees them.
#pragma once

namespace discovery::alias_texts {

// Engine messages (the text an AliasError carries).
inline constexpr const char* kAliasNaoEncontrado = "Alias não encontrado: ";
inline constexpr const char* kCadastroIlegivel = "Não foi possível ler o cadastro de aliases: ";

// `PegaParametroAlias` on an engine error: first line, engine message, blank line, last line,
// joined by CR.
inline constexpr const char* kErroBuscarDadosBde = "Erro ao buscar dados do BDE";
inline constexpr const char* kVerifique = "Verifique.";

// `PegaBDEdados2` called with an empty alias or parameter name.
inline constexpr const char* kParametrosIncorretos =
    "Parametros incorretos para procurar dados da base de dados.";

} // namespace discovery::alias_texts
