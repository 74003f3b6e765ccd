// What the file run of "Atualizar agora" needs from the window that shows it: the listings and
// their nodes, the file in hand, what went wrong, fixed waits, painting, and the script update
// that follows the files.
#pragma once

#include "ftpupdate/ListingEntry.h"
#include "net/FtpClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace update {

// The remote folders of a run, each with its own listing (and, but for the launcher's, a tree).
enum class RemoteFolder { Root, Dlls, Nfe, Launcher };

// State of a file node: the image numbers of the main window's state images.
enum class FileState { UpToDate = 1, Fetching = 3, OutOfDate = 4 };

// How a run ended.
enum class FileUpdateOutcome {
    Success,
    WithErrors,     // a file or folder failed, or the script update did not finish
    ConnectionLost, // the server was lost mid-run; the rest was not fetched
    NotConnected,   // the login failed: nothing was done, the SAT programs stay stopped
    Refused,        // the server refused a folder: the run ended there, without an outcome shown
    Abandoned,      // the user closed the window while the run paused before a try
};

// A transfer that was cut, as the run goes on after a pause.
struct TransferCut {
    std::string file;           // printable name
    int pauseSeconds = 0;       // before the next try
    std::int64_t bytesKept = 0; // what arrived of the file so far, which the next try continues
    bool reconnect = false;     // the next try connects and logs in again first
    int triesLeft = 0;          // tries in a row without progress the file still has
    std::string reason;         // the library's text
};

class FileUpdateUi {
  public:
    virtual ~FileUpdateUi() = default;
    // A run begins: the previous run's status and trees go.
    virtual void runBegins() = 0;
    // A folder's listing as the server sent it, "." and ".." included.
    virtual void listingReceived(RemoteFolder folder,
                                 const std::vector<ftpupdate::ListingEntry>& listing) = 0;
    // The next node of `folder`'s tree (numbered from 0): the entry's line, as listed.
    virtual void entryListed(RemoteFolder folder, const std::string& rawLine, FileState state) = 0;
    virtual void fileState(RemoteFolder folder, int node, FileState state) = 0;
    // The folder's tree is painted as it stands now.
    virtual void folderShown(RemoteFolder folder) = 0;
    // The file in hand, by its printable name.
    virtual void currentFile(const std::string& printableName) = 0;
    // The size of the file in hand as listed, for the progress (4294967295 when none is listed).
    virtual void transferSize(std::uint32_t bytesToTransfer) = 0;
    // The launcher's step begins / ends.
    virtual void launcherStepBegins() = 0;
    virtual void launcherStepEnds() = 0;
    // Names from the server refused in one folder (printable), in listing order.
    virtual void namesRefused(const std::vector<std::string>& printableNames) = 0;
    // A file that could not be fetched: its printable name and the library's text.
    virtual void fileFailed(const std::string& printableName, const std::string& errorText) = 0;
    // A local folder that cannot be made or entered (system code page).
    virtual void folderUnusable(const std::string& folder) = 0;
    // The server was lost: why, the library's text, and the client's no-data timeout.
    virtual void connectionLost(net::FtpLoss loss, const std::string& lossText,
                                int noDataTimeoutSeconds) = 0;
    // A transfer was cut; the run pauses, then tries again.
    virtual void transferCut(const TransferCut& cut) = 0;
    // The pause before a try: the windows paint and can be closed meanwhile. False when the user
    // ended the run.
    virtual bool pauseBeforeRetry(int milliseconds) = 0;
    // A file came through in a try that continued it: the bytes it held when that try began (from
    // earlier tries or an earlier run), and the bytes that arrived twice in all.
    virtual void transferResumed(const std::string& printableName, std::int64_t bytesKept,
                                 std::int64_t bytesFetchedAgain) = 0;
    // A file given up for this run: what arrived of it is kept for the next run to continue.
    virtual void partKept(const std::string& printableName, std::int64_t bytes) = 0;
    // A fixed wait that blocks on purpose.
    virtual void wait(int milliseconds) = 0;
    // Lets the windows paint while work goes on.
    virtual void keepResponsive() = 0;
    // The script update after files that all came through; true when it finished.
    virtual bool runScripts() = 0;
    // The run's outcome, shown before the SAT programs start again.
    virtual void runEnds(FileUpdateOutcome outcome) = 0;
};

} // namespace update
