// A FileUpdateUi that notes what the run shows, for tests and the benchmark.
#pragma once

#include "update/FileUpdateUi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Each override copies what the run reports into a public member, and the tests read that member
// afterwards. Nothing waits, paints or asks the user. `onPause`, `onWait` and `onScripts` are the
// only places a test can step into the run while it is going.
class RecordingFileUpdateUi : public update::FileUpdateUi {
  public:
    // One listed line with the last state reported for it. Its position in the folder's vector is
    // the node number that `fileState` receives.
    struct Node {
        std::string line;
        update::FileState state;
    };

    // Only the listing view and the outcome are cleared here. Notices, cuts, pauses, resumed, kept
    // and the counters carry over from run to run, so a test that runs twice assigns a fresh
    // `RecordingFileUpdateUi` in between.
    void runBegins() override {
        nodes.clear();
        listings.clear();
        outcome.reset();
    }
    void listingReceived(update::RemoteFolder folder,
                         const std::vector<ftpupdate::ListingEntry>& listing) override {
        listings[folder] = listing.size();
    }
    void entryListed(update::RemoteFolder folder, const std::string& rawLine,
                     update::FileState state) override {
        nodes[folder].push_back({rawLine, state});
    }
    // `at` throws `std::out_of_range` for a folder never listed or a node number past its listing,
    // so a state sent before its entry fails the test instead of being dropped.
    void fileState(update::RemoteFolder folder, int node, update::FileState state) override {
        nodes.at(folder).at(static_cast<std::size_t>(node)).state = state;
    }
    void folderShown(update::RemoteFolder) override { ++paints; }
    void currentFile(const std::string& printableName) override { files.push_back(printableName); }
    void transferSize(std::uint32_t bytesToTransfer) override { sizes.push_back(bytesToTransfer); }
    void launcherStepBegins() override { notices.push_back("launcher begins"); }
    void launcherStepEnds() override { notices.push_back("launcher ends"); }
    // A comma goes in only when the text does not end in ':'. So {"a.dll", "b.dll"} gives
    // "refused:a.dll,b.dll", and an empty list gives "refused:".
    void namesRefused(const std::vector<std::string>& printableNames) override {
        std::string text = "refused:";
        for (const std::string& name : printableNames) {
            text += (text.back() == ':' ? "" : ",") + name;
        }
        notices.push_back(text);
    }
    void fileFailed(const std::string& printableName, const std::string& errorText) override {
        notices.push_back("failed:" + printableName + ":" + errorText);
    }
    void folderUnusable(const std::string& folder) override {
        notices.push_back("folder:" + folder);
    }
    // The loss is written as its integer value, e.g. "lost:2:30:text", so a test compares numbers,
    // not names.
    void connectionLost(net::FtpLoss loss, const std::string& lossText,
                        int noDataTimeoutSeconds) override {
        notices.push_back("lost:" + std::to_string(static_cast<int>(loss)) + ":" +
                          std::to_string(noDataTimeoutSeconds) + ":" + lossText);
    }
    // Pauses are noted, not waited: `onPause` may end the run (false) or change the server.
    void transferCut(const update::TransferCut& cut) override { cuts.push_back(cut); }
    // The requested delay is only recorded, so retries follow at once. With no `onPause` it
    // returns true and the run goes on. An `onPause` that returns false ends the run, which then
    // reports `Abandoned`.
    bool pauseBeforeRetry(int milliseconds) override {
        pauses.push_back(milliseconds);
        return onPause ? onPause(milliseconds) : true;
    }
    void transferResumed(const std::string& printableName, std::int64_t bytesKept,
                         std::int64_t bytesFetchedAgain) override {
        resumed.push_back({printableName, bytesKept, bytesFetchedAgain});
    }
    // Reuses the `Resumed` record with `bytesFetchedAgain` at 0, since nothing was fetched twice
    // for a kept start.
    void partKept(const std::string& printableName, std::int64_t bytes) override {
        kept.push_back({printableName, bytes, 0});
    }
    // Records the delay and calls `onWait` when set, without sleeping.
    void wait(int milliseconds) override {
        waits.push_back(milliseconds);
        if (onWait) {
            onWait(milliseconds);
        }
    }
    // Counts into the same `paints` as `folderShown`, so `paints` is the sum of both.
    void keepResponsive() override { ++paints; }
    // Returns `scriptsFinish`, true unless a test changes it. `scriptRuns` counts the calls
    // whatever is returned.
    bool runScripts() override {
        ++scriptRuns;
        if (onScripts) {
            onScripts();
        }
        return scriptsFinish;
    }
    void runEnds(update::FileUpdateOutcome shown) override { outcome = shown; }

    // The state of the node whose line ends in " " + name, when there is one.
    std::optional<update::FileState> state(update::RemoteFolder folder,
                                           const std::string& name) const {
        const auto found = nodes.find(folder);
        if (found == nodes.end()) {
            return std::nullopt;
        }
        for (const Node& node : found->second) {
            const std::string end = " " + name;
            if (node.line.size() >= end.size() &&
                node.line.compare(node.line.size() - end.size(), end.size(), end) == 0) {
                return node.state;
            }
        }
        return std::nullopt;
    }
    // Gives states in listing order, or an empty vector for a folder never listed.
    std::vector<update::FileState> states(update::RemoteFolder folder) const {
        std::vector<update::FileState> result;
        if (const auto found = nodes.find(folder); found != nodes.end()) {
            for (const Node& node : found->second) {
                result.push_back(node.state);
            }
        }
        return result;
    }

    std::map<update::RemoteFolder, std::vector<Node>> nodes;
    std::map<update::RemoteFolder, std::size_t> listings; // lines of each listing
    std::vector<std::string> files;
    std::vector<std::uint32_t> sizes;
    std::vector<std::string> notices;
    std::vector<int> waits;
    std::function<void(int)> onWait;
    struct Resumed {
        std::string file;
        std::int64_t bytesKept;
        std::int64_t bytesFetchedAgain;
    };
    std::vector<update::TransferCut> cuts;
    std::vector<int> pauses;
    std::function<bool(int)> onPause;
    std::vector<Resumed> resumed; // continued transfers that came through
    std::vector<Resumed> kept;    // starts kept for the next run (bytes in bytesKept)
    std::function<void()> onScripts;
    int paints = 0;
    int scriptRuns = 0;
    bool scriptsFinish = true;
    // Empty until `runEnds`, and emptied again by `runBegins`.
    std::optional<update::FileUpdateOutcome> outcome;
};
