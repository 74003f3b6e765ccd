/*
 * Wraps another FileUpdateUi: each override writes a Portuguese line to the run log at info,
 * warning or error level, then passes the same call on unchanged to `shown_`, so the window or
 * unattended driver sees exactly what it would without the log. Calls that only change the display
 * are forwarded inline in the header and leave no log line. The two calls that return an answer
 * return the wrapped interface's answer: pauseBeforeRetry logs only when the user stops, and
 * runScripts logs both before and after. Log lines come in call order, so the log reads in the
 * order the run happened.
 */
#include "update/LoggingFileUpdateUi.h"

#include "runlog/RunLog.h"

#include <algorithm>

namespace update {

namespace {

// Gives the folder's path text for log lines; Launcher breaks out of the switch and, like any
// value outside the enum, gets the final return's text.
const char* folderName(RemoteFolder folder) {
    switch (folder) {
    case RemoteFolder::Root:
        return "fiscal";
    case RemoteFolder::Dlls:
        return "fiscal/Arquivos_dlls";
    case RemoteFolder::Nfe:
        return "fiscal/NFe";
    case RemoteFolder::Launcher:
        break;
    }
    return "VezuZorudo";
}

} // namespace

// Refused breaks out of the switch and shares the final return with any value outside the enum;
// every other outcome returns its own sentence, which runEnds prefixes with "Resultado: ".
const char* outcomeText(FileUpdateOutcome outcome) {
    switch (outcome) {
    case FileUpdateOutcome::Success:
        return "atualização finalizada com sucesso";
    case FileUpdateOutcome::WithErrors:
        return "atualização finalizada com erros";
    case FileUpdateOutcome::ConnectionLost:
        return "conexão com o servidor FTP perdida; atualização finalizada com erros";
    case FileUpdateOutcome::NotConnected:
        return "não foi possível conectar ao servidor FTP";
    case FileUpdateOutcome::Abandoned:
        return "atualização interrompida pelo usuário durante uma pausa; atualização finalizada "
               "com "
               "erros";
    case FileUpdateOutcome::Refused:
        break;
    }
    return "o servidor FTP recusou uma pasta";
}

void LoggingFileUpdateUi::runBegins() {
    runlog::info("Atualização dos arquivos iniciada");
    shown_.runBegins();
}

void LoggingFileUpdateUi::listingReceived(RemoteFolder folder,
                                          const std::vector<ftpupdate::ListingEntry>& listing) {
    // The . and .. lines are left out of the count, so a folder listing only those two logs 0
    // entradas; the window still receives the whole listing, dot entries included.
    const auto entries = std::count_if(listing.begin(), listing.end(), [](const auto& entry) {
        return entry.name != "." && entry.name != "..";
    });
    runlog::info(std::string("Pasta ") + folderName(folder) + ": " + std::to_string(entries) +
                 " entradas listadas");
    shown_.listingReceived(folder, listing);
}

// One warning per refused name, written before the window gets the whole list.
void LoggingFileUpdateUi::namesRefused(const std::vector<std::string>& printableNames) {
    for (const std::string& name : printableNames) {
        runlog::warning("Nome recusado (inseguro): " + name);
    }
    shown_.namesRefused(printableNames);
}

void LoggingFileUpdateUi::fileFailed(const std::string& printableName,
                                     const std::string& errorText) {
    runlog::error("Falha ao baixar " + printableName + ": " + errorText);
    shown_.fileFailed(printableName, errorText);
}

void LoggingFileUpdateUi::folderUnusable(const std::string& folder) {
    runlog::error("Pasta local inacessível: " + folder);
    shown_.folderUnusable(folder);
}

void LoggingFileUpdateUi::connectionLost(net::FtpLoss loss, const std::string& lossText,
                                         int noDataTimeoutSeconds) {
    runlog::error("Conexão com o servidor FTP perdida: " + lossText);
    shown_.connectionLost(loss, lossText, noDataTimeoutSeconds);
}

// A positive pauseSeconds gives "Nova tentativa em N s", zero or less "Nova tentativa em seguida",
// and reconnect adds ", com nova conexão"; e.g. file a.dll, 4096 bytes kept, pause 5, reconnect
// true gives one line ending "Nova tentativa em 5 s, com nova conexão.".
void LoggingFileUpdateUi::transferCut(const TransferCut& cut) {
    runlog::warning("Transferência de " + cut.file + " interrompida com " +
                    std::to_string(cut.bytesKept) + " bytes recebidos: " + cut.reason + ". " +
                    (cut.pauseSeconds > 0
                         ? "Nova tentativa em " + std::to_string(cut.pauseSeconds) + " s"
                         : std::string("Nova tentativa em seguida")) +
                    (cut.reconnect ? ", com nova conexão" : "") + ".");
    shown_.transferCut(cut);
}

// The wrapped UI is asked first, since only its answer says whether the user stopped; false is
// logged as a user interruption and returned so the caller can abandon the run.
bool LoggingFileUpdateUi::pauseBeforeRetry(int milliseconds) {
    const bool goOn = shown_.pauseBeforeRetry(milliseconds);
    if (!goOn) {
        runlog::warning("Atualização interrompida pelo usuário durante a pausa");
    }
    return goOn;
}

void LoggingFileUpdateUi::transferResumed(const std::string& printableName, std::int64_t bytesKept,
                                          std::int64_t bytesFetchedAgain) {
    runlog::info("Transferência de " + printableName + " retomada: " + std::to_string(bytesKept) +
                 " bytes mantidos, " + std::to_string(bytesFetchedAgain) +
                 " bytes baixados de novo");
    shown_.transferResumed(printableName, bytesKept, bytesFetchedAgain);
}

void LoggingFileUpdateUi::partKept(const std::string& printableName, std::int64_t bytes) {
    runlog::warning(std::to_string(bytes) + " bytes de " + printableName +
                    " guardados para a próxima execução continuar");
    shown_.partKept(printableName, bytes);
}

// The start line is logged before the scripts run, so it precedes anything logged during them; the
// closing line follows the wrapped answer, which is returned unchanged.
bool LoggingFileUpdateUi::runScripts() {
    runlog::info("Atualização dos scripts iniciada");
    const bool done = shown_.runScripts();
    runlog::info(done ? "Atualização dos scripts concluída"
                      : "Atualização dos scripts não concluída");
    return done;
}

void LoggingFileUpdateUi::runEnds(FileUpdateOutcome outcome) {
    const std::string text = std::string("Resultado: ") + outcomeText(outcome);
    // Only Success is an info line; every other outcome, Refused included, is logged as an error.
    if (outcome == FileUpdateOutcome::Success) {
        runlog::info(text);
    } else {
        runlog::error(text);
    }
    shown_.runEnds(outcome);
}

} // namespace update
