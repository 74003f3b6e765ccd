/*
 * Writes discovery's outcome to the run log. One summary line comes first, as information when the
 * installation is ready and as an error otherwise. Then come the DLL folder and start folder, when
 * found, and one line per database telling whether it is ticked.
 */
#include "update/DiscoveryLog.h"

#include "runlog/RunLog.h"
#include "update/DiscoveryStatusText.h"

#include <cstddef>
#include <string>

namespace update {

namespace {

const char* endingText(DiscoveryOutcome::Ending ending) {
    using Ending = DiscoveryOutcome::Ending;
    switch (ending) {
    case Ending::Ready:
        return "pronta para atualizar";
    case Ending::NothingToUpdate:
        return "nada a atualizar";
    case Ending::DeferredClose:
    // Both closing endings mean the same to the log: the run stops here.
    case Ending::CloseAtOnce:
        return "a atualização não pode continuar";
    case Ending::Failed:
        break;
    }
    // Reached for Failed and for any value outside the listed ones.
    return "falhou";
}

} // namespace

void logDiscoveryOutcome(const DiscoveryOutcome& outcome) {
    std::string text = std::string("Descoberta da instalação: ") + endingText(outcome.ending);
    // An error text takes precedence. The status text is added only for NothingToUpdate without an
    // error.
    if (!outcome.error.empty()) {
        text += " (" + outcome.error + ")";
    } else if (outcome.ending == DiscoveryOutcome::Ending::NothingToUpdate) {
        // The reason the window shows in its status bar: this log is the only record of the run.
        if (const char* status = discoveryStatusText(outcome.status)) {
            text += std::string(" (") + status + ")";
        }
    }
    if (outcome.ending == DiscoveryOutcome::Ending::Ready) {
        runlog::info(text);
    } else {
        runlog::error(text);
    }
    if (outcome.dllFolder) {
        runlog::info("Pasta das DLLs: " + *outcome.dllFolder);
    }
    if (outcome.startFolder) {
        runlog::info("Pasta do sistema: " + *outcome.startFolder);
    }
    for (std::size_t i = 0; i < outcome.databases.size(); ++i) {
        // A tick list shorter than the databases leaves the rest logged as not ticked.
        const bool ticked = i < outcome.ticked.size() && outcome.ticked[i];
        runlog::info("Base de dados: " + outcome.databases[i] +
                     (ticked ? " (marcada)" : " (não marcada)"));
    }
}

} // namespace update
