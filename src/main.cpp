// What the command line asks decides the start: the windows (no argument, as always), the run
// with nobody at the keyboard, or an answer on the console. Every start that updates is written
// to the run log in the start folder, and only one copy at a time works on an installation.
#include "platform/Console.h"
#include "platform/InstanceLock.h"
#include "platform/Platform.h"
#include "runlog/RunLog.h"
#include "startup/ProgramVersion.h"
#include "startup/StartOptions.h"
#include "ui/EntrySequence.h"
#include "unattended/UnattendedRun.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string ownFileName(const char* argv0) {
    return argv0 ? std::filesystem::path(argv0).filename().string() : std::string();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const startup::StartOptions options = startup::parseStartOptions(arguments);
    const std::string ownName = ownFileName(argc > 0 ? argv[0] : nullptr);

    if (options.mode == startup::StartMode::Help || options.mode == startup::StartMode::Version) {
        platform::attachParentConsole();
        if (options.mode == startup::StartMode::Help) {
            std::cout << startup::helpText(ownName.empty() ? "DaltraUpdate" : ownName);
        } else {
            std::cout << "DaltraUpdate " << startup::programVersion() << '\n';
        }
        std::cout.flush();
        return 0;
    }

    const bool unattended = options.mode == startup::StartMode::Unattended;
    const std::string startFolder = platform::currentFolder();
    runlog::open(startFolder);
    runlog::info(std::string("Início: DaltraUpdate ") + startup::programVersion() +
                 ", pasta de início " + platform::systemTextToUtf8(startFolder) + ", modo " +
                 (unattended ? "automático" : "janelas"));
    // The windows never read the command line: what they do not know (Qt's own options among
    // them) leaves the start as it always was.
    if (options.mode == startup::StartMode::Invalid) {
        runlog::warning("Opção ignorada: " + options.unknown);
    }

    const platform::InstanceLock lock(startFolder);
    if (unattended) {
        if (!lock.held()) {
            runlog::error("Outra cópia do DaltraUpdate já está atualizando esta instalação; "
                          "a atualização não foi iniciada");
            runlog::error("Fim da execução automática: código de saída " +
                          std::to_string(unattended::kExitNotStarted));
            return unattended::kExitNotStarted;
        }
        return unattended::runUnattended(ownName);
    }
    return ui::Dodevuri_rodova(argc, argv, lock.held());
}
