// Texts that installation discovery shows, exactly as the user sees them (UTF-8).
#pragma once

namespace shell::texts {

inline constexpr const char* semTarvEmpr =
    "Quando há tarv-empresa instalado a atualização tem que estar junto com o arquivo "
    "\"TarvEmpr.exe\". Verifique";
inline constexpr const char* nenhumaEmpresa = "Nenhuma empresa configurado no tarv-empresa.";
// "Não existe o arquivo \"" + system folder + "Sys_info.INI\". Verifique"
inline constexpr const char* naoExisteArquivo = "Não existe o arquivo \"";
inline constexpr const char* naoExisteArquivoFim = "Sys_info.INI\". Verifique";
inline constexpr const char* sysInfoNaoEncontrado = "Arquivo Sys_info.INI não encontrado.";
// A Sys_info.INI whose lines 4 and 5 name no folder at all.
inline constexpr const char* sysInfoInvalido =
    "Arquivo Sys_info.INI inválido: não indica a pasta da instalação.";
// "Alias " + alias + " do BDE não encontrado."
inline constexpr const char* aliasPrefixo = "Alias ";
inline constexpr const char* aliasNaoEncontrado = " do BDE não encontrado.";
inline constexpr const char* semMysql = "Conexão com o MYSQL da internet não localizado.";
// "Alias " + line + " encontrado, mas arquivo apontado por ele " + location + " não foi
// encontrado."
inline constexpr const char* aliasEncontradoMas = " encontrado, mas arquivo apontado por ele ";
inline constexpr const char* arquivoNaoEncontrado = " não foi encontrado.";
inline constexpr const char* cliqueAtualizar = "Clique em Atualizar agora ou pressione <ENTER>.";

} // namespace shell::texts
