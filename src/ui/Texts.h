// Texts that the application shell shows, exactly as the user sees them (UTF-8).
#pragma once

namespace ui::texts {

inline constexpr const char* tituloAplicacao = "DaltraUpdate";
// A second start on an installation that another copy is already updating.
inline constexpr const char* outraCopiaAberta =
    "O DaltraUpdate já está aberto nesta instalação. Aguarde o fim da atualização em "
    "andamento ou feche a outra janela antes de abrir de novo.";

// Confirmation window (TForm1).
inline constexpr const char* form1Titulo = "Atualização";
inline constexpr const char* form1Aviso = "FECHE TODOS OS APLICATIVOS ANTES DE FAZER A ATUALIZAÇÃO";
inline constexpr const char* form1Confirmacao = "Todos Aplicativos foram fechados";
inline constexpr const char* form1Continuar = "&Continuar  ";
inline constexpr const char* form1Sair = "&Sair";

// Script-error notice (TForm2).
inline constexpr const char* form2Titulo = "Erro";
inline constexpr const char* form2Aviso = "ERRO DE SCRIPT AVISAR QUORVEL SISTEMAS";
inline constexpr const char* form2ScriptSalvo = "SCRIPT EM EXECUÇÃO SALVO:";
inline constexpr const char* form2ScriptSalvoPrefixo = "SCRIPT EM EXECUÇÃO SALVO: ";
inline constexpr const char* form2Cont = "&Cont..";

// Main update window (Tfrmdaltraupdate).
inline constexpr const char* principalTitulo = "Atualização de Sistema Fiscal";
inline constexpr const char* principalProduto = "Quorvel ADM e PDV";
inline constexpr const char* principalSubtitulo = "Atualização do Sistema Fiscal";
inline constexpr const char* principalRaiz = "Raiz \\";
inline constexpr const char* principalDlls = "Arquivos Dlls";
inline constexpr const char* principalNfe = "NFe";
inline constexpr const char* principalBaseDados = "Base de Dados";
inline constexpr const char* principalVazio = " ";
inline constexpr const char* principalAtualizar = "&Atualizar agora";
inline constexpr const char* principalSair = "&Sair";
inline constexpr const char* principalStatusInicial = "DaltraUpdate";
inline constexpr const char* conectadoFtp = "Conectado no FTP";

} // namespace ui::texts
