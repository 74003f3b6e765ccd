// One file of the file run over a line that drops: a transfer that is cut is continued where it
// stopped, after a pause, on a new connection when the server was lost; what arrived of a file
// that still does not come through is kept for the next run to continue.
#pragma once

#include "update/FileUpdateUi.h"

#include "net/FtpClient.h"
#include "net/FtpTempFile.h"
#include "util/Failure.h"

#include <cstdint>
#include <optional>
#include <string>

namespace update {

// Tries in a row that bring the file no nearer before it counts as failed.
inline constexpr int kFetchTries = 3;
// The pauses before the second and the third of those tries, in seconds. A try that brought the
// file nearer is followed at once: the line was up a moment ago, and waiting gains nothing.
inline constexpr int kRetryPauseSeconds[kFetchTries - 1] = {3, 10};
// A try that brings at least this many new bytes is progress: a line that drops every few
// megabytes still gets a large file through.
inline constexpr std::int64_t kProgressBytes = 256 * 1024;

// The user ended the run during a pause before a try.
class RunAbandoned : public util::Failure {
  public:
    using util::Failure::Failure;
};

struct FetchTarget {
    std::string remoteName;    // in the current remote folder
    std::string printableName; // for what is shown and logged
    std::string localPath;     // system code page
    net::ListedVersion version;
    std::optional<double> modified; // the date the new file gets
};

// Fetches `target` through `ftp` (its replace queue included) as described above, telling `ui` of
// every cut, pause and continued transfer. Throws as FtpClient::Get does once the tries are spent
// (FtpConnectionLost when the server was lost), or RunAbandoned.
void fetchWithRetries(FileUpdateUi& ui, net::FtpClient& ftp, const FetchTarget& target);

} // namespace update
