/*
 * Turns the command-line arguments into one start mode and builds the help text. Each argument is
 * lowercased and matched against fixed switch spellings. The first unrecognised argument ends
 * parsing. Among the recognised switches, a later one replaces the mode only by precedence: Help
 * above Version above Unattended.
 */
#include "startup/StartOptions.h"

#include <algorithm>
#include <cctype>

namespace startup {

namespace {

// Each byte goes through unsigned char, so bytes above 127 never reach std::tolower as negative
// values.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Example: "/AUTOMATICO" lowers to "/automatico" and gives Unattended; "-H" gives Help; "-v"
// matches nothing and gives Invalid.
StartMode modeOf(const std::string& argument) {
    const std::string word = lower(argument);
    // Windows users type switches with a slash, and without regard to letter case.
    if (word == "--automatico" || word == "/automatico") {
        return StartMode::Unattended;
    }
    if (word == "--help" || word == "-h" || word == "/?" || word == "/help") {
        return StartMode::Help;
    }
    if (word == "--version" || word == "/version") {
        return StartMode::Version;
    }
    return StartMode::Invalid;
}

} // namespace

// An unrecognised argument returns at once, as typed, even after Help or Version was seen; an
// empty list keeps Windows.
StartOptions parseStartOptions(const std::vector<std::string>& arguments) {
    StartOptions options;
    for (const std::string& argument : arguments) {
        const StartMode mode = modeOf(argument);
        if (mode == StartMode::Invalid) {
            return {StartMode::Invalid, argument};
        }
        // Help and version answer at once, whatever else was asked; two modes are one mode.
        if (options.mode == StartMode::Windows || mode == StartMode::Help ||
            (mode == StartMode::Version && options.mode != StartMode::Help)) {
            // Example: "--version --automatico" first sets Version; Unattended is then skipped
            // because the mode is no longer Windows.
            options.mode = mode;
        }
    }
    return options;
}

// Only the program name is inserted; the rest is fixed text.
std::string helpText(const std::string& programName) {
    return "Uso: " + programName +
           " [opção]\n"
           "\n"
           "Sem opção, abre as janelas de atualização e espera o usuário.\n"
           "\n"
           "  --automatico, /automatico  atualiza sem esperar ninguém: confere que nenhum\n"
           "                             programa do sistema está aberto, registra cada aviso\n"
           "                             em DaltraUpdate.log e termina com o código:\n"
           "                               0  atualização finalizada com sucesso\n"
           "                               1  atualização finalizada com erros\n"
           "                               2  um script falhou\n"
           "                               3  não iniciada (relatório de erro de script\n"
           "                                  na pasta, programa do sistema aberto ou\n"
           "                                  outra cópia em execução)\n"
           "  --version                  mostra a versão e termina\n"
           "  --help, /?                 mostra esta ajuda e termina\n";
}

} // namespace startup
