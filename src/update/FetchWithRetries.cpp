/*
 * Fetches one file into an FtpTempFile that keeps what arrived across tries. Each cut is reported,
 * paused for and tried again, reconnecting after a lost server. This goes on until the file is
 * complete or kFetchTries tries in a row each bring fewer than kProgressBytes new bytes. When the
 * tries run out or the user ends the run, the part is kept for the next run.
 */
#include "update/FetchWithRetries.h"

#include "platform/DurableFile.h"

#include <exception>

namespace update {

namespace {

// What arrived stays for the next run, which continues it.
void keepForNextRun(FileUpdateUi& ui, net::FtpTempFile& part, const FetchTarget& target) {
    // When keep() fails, nothing is reported as kept.
    if (part.keep()) {
        ui.partKept(target.printableName, part.bytesWritten());
    }
}

} // namespace

void fetchWithRetries(FileUpdateUi& ui, net::FtpClient& ftp, const FetchTarget& target) {
    net::FtpTempFile part{platform::systemPath(target.localPath), target.version};
    int fruitless = 0;
    bool reconnect = false;
    for (;;) {
        const std::int64_t before = part.bytesWritten();
        // The transfer is a continuation when bytes are already there, such as a part kept from an
        // earlier run, or when some were fetched again.
        const bool continuing = before > 0 || part.bytesFetchedAgain() > 0;
        std::exception_ptr cut;
        std::string reason;
        try {
            if (reconnect) {
                // The flag is cleared only after Reconnect succeeds. A Reconnect that loses the
                // server again leaves it set for the next try.
                ftp.Reconnect();
                reconnect = false;
            }
            ftp.Receive(target.remoteName, part, target.version.size);
            if (continuing || part.bytesFetchedAgain() > 0) {
                ui.transferResumed(target.printableName, before, part.bytesFetchedAgain());
            }
            // The only way out on success: the complete part replaces the target, dated as listed,
            // through the replace queue when one is set.
            part.replaceTarget(target.modified, ftp.replaceQueue);
            return;
        } catch (const net::FtpCancelled&) {
            // The user ended the run while the file was being tried again.
            keepForNextRun(ui, part, target);
            throw RunAbandoned("Atualização interrompida pelo usuário.");
        } catch (const net::FtpConnectionLost& error) {
            cut = std::current_exception();
            reason = error.what();
            reconnect = true;
        } catch (const net::FtpTransferCut& error) {
            cut = std::current_exception();
            reason = error.what();
        }
        // For example, a cut after 100 KB makes 1 fruitless try and a 3 s pause, with 2 tries
        // left. A second poor try makes 2 and a 10 s pause. A third rethrows the cut. A try that
        // brings 300 KB resets the count to 0, and the next try follows with no pause.
        const bool progress = part.bytesWritten() - before >= kProgressBytes;
        fruitless = progress ? 0 : fruitless + 1;
        if (fruitless >= kFetchTries) {
            keepForNextRun(ui, part, target);
            std::rethrow_exception(cut);
        }
        TransferCut notice;
        notice.file = target.printableName;
        // Here fruitless is 0, 1 or 2, so the index stays within the two pauses.
        notice.pauseSeconds = fruitless == 0 ? 0 : kRetryPauseSeconds[fruitless - 1];
        notice.bytesKept = part.bytesWritten();
        notice.reconnect = reconnect;
        notice.triesLeft = kFetchTries - fruitless;
        notice.reason = reason;
        ui.transferCut(notice);
        // A false return means the user ended the run during the pause; what arrived is kept
        // before the run is abandoned.
        if (!ui.pauseBeforeRetry(notice.pauseSeconds * 1000)) {
            keepForNextRun(ui, part, target);
            throw RunAbandoned("Atualização interrompida pelo usuário.");
        }
    }
}

} // namespace update
