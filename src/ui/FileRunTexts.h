// Texts that the update run shows, exactly as the user sees them (UTF-8).
#pragma once

namespace ui::texts {

// Followed at once by the error's own text.
inline constexpr const char* conexaoFtpFalhou =
    "Não foi possível estabelecer conexão ftp.\r\rTENTE MAIS TARDE.\r";
inline constexpr const char* atualizacaoComErros =
    "Atualização finalizada com erros, feche os aplicativos e tente denovo.";
inline constexpr const char* atualizacaoComSucesso = "Atualização finalizada com sucesso.";
inline constexpr const char* atualizandoTarvEmpresa = "Atualizando Tarv-Empresa Aguarde...";
// "Não foi possível usar a pasta \"" + folder + "\"; seus arquivos não foram atualizados."
inline constexpr const char* pastaInacessivel = "Não foi possível usar a pasta \"";
inline constexpr const char* pastaInacessivelFim = "\"; seus arquivos não foram atualizados.";
// Names from the server that are not safe to send or write, joined by ", ".
inline constexpr const char* nomeInvalido = "Nome de arquivo inválido recebido do servidor: ";
// "A conexão com o servidor FTP foi perdida: nenhuma resposta em " + seconds + " segundos. ..."
inline constexpr const char* conexaoPerdida =
    "A conexão com o servidor FTP foi perdida: nenhuma resposta em ";
inline constexpr const char* conexaoPerdidaFim =
    " segundos. Os arquivos restantes não foram atualizados.";
// The connection broke and the server could not be reached again; the library's text follows.
inline constexpr const char* servidorInacessivel =
    "A conexão com o servidor FTP foi perdida e não pôde ser refeita. Os arquivos restantes não "
    "foram atualizados.";
// The server sent a listing too large to take; the library's text follows.
inline constexpr const char* listagemGrandeDemais =
    "O servidor FTP enviou uma listagem de pasta grande demais, que foi recusada, e a conexão foi "
    "encerrada. Os arquivos restantes não foram atualizados.";
// The status line while the run pauses after a cut transfer:
// "Conexão interrompida em " + name + "; nova tentativa em " + seconds + " s."
inline constexpr const char* conexaoInterrompida = "Conexão interrompida em ";
inline constexpr const char* novaTentativaEm = "; nova tentativa em ";
inline constexpr const char* novaTentativaFim = " s.";
// After a try that brought bytes the next one follows at once: "Conexão interrompida em " + name +
// "; continuando..."
inline constexpr const char* continuando = "; continuando...";
// Between a message and the library's own text.
inline constexpr const char* detalhe = "\n\nDetalhe: ";
// A file that could not be fetched: "Não foi possível baixar o arquivo \"" + name + "\"." + detail.
inline constexpr const char* baixaFalhou = "Não foi possível baixar o arquivo \"";
inline constexpr const char* baixaFalhouFim = "\".";
// An FTP step of the run that failed (a folder refused, a listing that failed); the library's
// text follows.
inline constexpr const char* falhaFtp = "O servidor FTP recusou ou interrompeu a atualização.";
inline constexpr const char* semJanelaScripts =
    "A janela de atualização de scripts não foi criada.";

} // namespace ui::texts
