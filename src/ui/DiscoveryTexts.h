// Texts that installation discovery shows, exactly as the user sees them (UTF-8).
#pragma once

namespace ui::texts {

inline constexpr const char* semTarvEmpr =
    "Quando há tarv-empresa instalado a atualização tem que estar junto com o arquivo "
    "\"TarvEmpr.exe\". Verifique";
// "Não existe o arquivo \"" + system folder + "Sys_info.INI\". Verifique"
inline constexpr const char* naoExisteArquivo = "Não existe o arquivo \"";
inline constexpr const char* naoExisteArquivoFim = "Sys_info.INI\". Verifique";
// "Alias " + alias + " do BDE não encontrado."
inline constexpr const char* aliasPrefixo = "Alias ";
inline constexpr const char* aliasNaoEncontrado = " do BDE não encontrado.";
inline constexpr const char* semMysql = "Conexão com o MYSQL da internet não localizado.";
// "Alias " + line + " encontrado, mas arquivo apontado por ele " + location + " não foi
// encontrado."
inline constexpr const char* aliasEncontradoMas = " encontrado, mas arquivo apontado por ele ";
inline constexpr const char* arquivoNaoEncontrado = " não foi encontrado.";

} // namespace ui::texts
