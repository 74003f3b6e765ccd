// A download's file beside its target: written under a temporary name in the same folder and
// moved over the target only once complete and on the disk, so neither a broken transfer nor a
// power cut damages the old file. A download cut for good can be kept, under a name that says
// which listed file (size and time) it is the start of, for a later run to continue.
#pragma once

#include "platform/DurableFile.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {
class ReplaceQueue;
}

namespace net {

// The temporary file of a target is the target's name followed by this; the update run never
// fetches a name that ends so.
inline constexpr const char* kTempSuffix = platform::kTemporarySuffix;

// A temporary file of a fetch: "<name>.dau-tmp", "<name>.dau-tmp-<digits>" of earlier versions, or
// a kept start "<name>.dau-tmp-<size>-<time>".
bool isTemporaryName(const std::string& name);

// Which listed file a kept start belongs to: the listed size and time (a local date-time).
struct ListedVersion {
    std::int64_t size = -1;
    double modified = 0;
};

// The name the start of `target`'s download is kept under between runs (the file name only).
std::string keptPartName(const std::string& targetName, const ListedVersion& version);

class FtpTempFile {
  public:
    // Creates the temporary file; FtpError when it cannot be created.
    explicit FtpTempFile(const std::filesystem::path& target);
    // The same, but continuing the start kept for `version` when there is one; keep() then keeps
    // what arrived under that version's name.
    FtpTempFile(const std::filesystem::path& target, const ListedVersion& version);
    // Removes the temporary file unless it was moved over the target or kept.
    ~FtpTempFile();
    FtpTempFile(const FtpTempFile&) = delete;
    FtpTempFile& operator=(const FtpTempFile&) = delete;

    // false when the bytes could not be written (the text says why).
    bool write(const char* data, std::size_t size);
    std::int64_t bytesWritten() const { return written_; }
    const std::string& writeError() const { return writeError_; }
    const std::filesystem::path& path() const { return temp_; }

    // Bytes taken over from a start kept by an earlier run.
    std::int64_t bytesContinued() const { return continued_; }
    // Bytes that arrived twice: thrown away and fetched again, or sent again before a
    // continued transfer's new bytes to show the file had not changed.
    std::int64_t bytesFetchedAgain() const { return fetchedAgain_; }
    void countFetchedAgain(std::int64_t bytes) { fetchedAgain_ += bytes; }
    // How often the file was started again from its first byte because of what arrived.
    int restarts() const { return restarts_; }
    // Throws away what arrived: the file starts again from its first byte, counted in restarts()
    // when `counted`. False (writeError() says why) when the file could not be emptied.
    bool restart(bool counted = true);
    // The last `count` bytes written (all of them when fewer); nullopt when they cannot be read.
    std::optional<std::string> tail(std::size_t count);
    // Puts what arrived on the disk under the kept name of its version, for a later run. False
    // when there is nothing to keep, no version to keep it under, or a step failed (the file is
    // then removed as usual).
    bool keep();

    // Closes the file, dates it `modified` (a local date-time) when given, and puts it in the
    // target's place durably: flushed to the disk, moved over the target, the folder flushed.
    // With a queue the flush and the move are left to it, and the call returns at once.
    // FtpError when a step fails (the old target is then untouched).
    void replaceTarget(std::optional<double> modified = std::nullopt,
                       platform::ReplaceQueue* queue = nullptr);

  private:
    void open(const char* mode);

    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::optional<ListedVersion> version_;
    std::FILE* file_ = nullptr;
    std::int64_t written_ = 0;
    std::int64_t continued_ = 0;
    std::int64_t fetchedAgain_ = 0;
    int restarts_ = 0;
    std::string writeError_;
    bool moved_ = false;
};

} // namespace net
