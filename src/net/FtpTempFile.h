// A download's file beside its target: written under a temporary name in the same folder and
// moved over the target only once complete and on the disk, so neither a broken transfer nor a
// power cut damages the old file.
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

// A temporary file of a fetch: "<name>.dau-tmp", or "<name>.dau-tmp-<digits>" of earlier versions.
bool isTemporaryName(const std::string& name);

class FtpTempFile {
  public:
    // Creates the temporary file; FtpError when it cannot be created.
    explicit FtpTempFile(const std::filesystem::path& target);
    // Removes the temporary file unless it was moved over the target.
    ~FtpTempFile();
    FtpTempFile(const FtpTempFile&) = delete;
    FtpTempFile& operator=(const FtpTempFile&) = delete;

    // false when the bytes could not be written (the text says why).
    bool write(const char* data, std::size_t size);
    std::int64_t bytesWritten() const { return written_; }
    const std::string& writeError() const { return writeError_; }
    const std::filesystem::path& path() const { return temp_; }

    // Closes the file, dates it `modified` (a local date-time) when given, and puts it in the
    // target's place durably: flushed to the disk, moved over the target, the folder flushed.
    // With a queue the flush and the move are left to it, and the call returns at once.
    // FtpError when a step fails (the old target is then untouched).
    void replaceTarget(std::optional<double> modified = std::nullopt,
                       platform::ReplaceQueue* queue = nullptr);

  private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    std::FILE* file_ = nullptr;
    std::int64_t written_ = 0;
    std::string writeError_;
    bool moved_ = false;
};

} // namespace net
