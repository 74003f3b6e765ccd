// The file run as the run log records it: every call goes on to the window (or the unattended
// driver) that shows it, and what support needs to read later is written to the log on the way.
#pragma once

#include "update/FileUpdateUi.h"

namespace update {

class LoggingFileUpdateUi : public FileUpdateUi {
  public:
    explicit LoggingFileUpdateUi(FileUpdateUi& shown) : shown_(shown) {}

    void runBegins() override;
    void listingReceived(RemoteFolder folder,
                         const std::vector<ftpupdate::ListingEntry>& listing) override;
    void entryListed(RemoteFolder folder, const std::string& rawLine, FileState state) override {
        shown_.entryListed(folder, rawLine, state);
    }
    void fileState(RemoteFolder folder, int node, FileState state) override {
        shown_.fileState(folder, node, state);
    }
    void folderShown(RemoteFolder folder) override { shown_.folderShown(folder); }
    void currentFile(const std::string& printableName) override {
        shown_.currentFile(printableName);
    }
    void transferSize(std::uint32_t bytesToTransfer) override {
        shown_.transferSize(bytesToTransfer);
    }
    void launcherStepBegins() override { shown_.launcherStepBegins(); }
    void launcherStepEnds() override { shown_.launcherStepEnds(); }
    void namesRefused(const std::vector<std::string>& printableNames) override;
    void fileFailed(const std::string& printableName, const std::string& errorText) override;
    void folderUnusable(const std::string& folder) override;
    void connectionLost(net::FtpLoss loss, const std::string& lossText,
                        int noDataTimeoutSeconds) override;
    void transferCut(const TransferCut& cut) override;
    bool pauseBeforeRetry(int milliseconds) override;
    void transferResumed(const std::string& printableName, std::int64_t bytesKept,
                         std::int64_t bytesFetchedAgain) override;
    void partKept(const std::string& printableName, std::int64_t bytes) override;
    void wait(int milliseconds) override { shown_.wait(milliseconds); }
    void keepResponsive() override { shown_.keepResponsive(); }
    bool runScripts() override;
    void runEnds(FileUpdateOutcome outcome) override;

  private:
    FileUpdateUi& shown_;
};

// The outcome in the log's words.
const char* outcomeText(FileUpdateOutcome outcome);

} // namespace update
