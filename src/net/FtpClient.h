// FTP session of the update run over one libcurl handle, which keeps the control connection
// between calls. Every wait is cut in slices so that `idle` can let the window paint.
#pragma once

#include "util/Failure.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ReplaceQueue;
}

namespace net {

class FtpTempFile;

class FtpError : public util::Failure {
  public:
    using util::Failure::Failure;
};

// The server is taken as gone for the rest of the session, so later calls fail at once instead of
// waiting on it again: the connection timed out, it broke and could not be made again, or the
// server sent a listing too large to take (FtpLoss tells which).
class FtpConnectionLost : public FtpError {
  public:
    using FtpError::FtpError;
};

// A transfer broke off (the connection was cut, or the data ended short) while the server can
// still be reached: what arrived stays in the download's file, to be continued.
class FtpTransferCut : public FtpError {
  public:
    using FtpError::FtpError;
};

// The request was ended because `FtpEvents::cancelled` said so.
class FtpCancelled : public FtpError {
  public:
    using FtpError::FtpError;
};

// Connection states in the order the progress display expects them.
enum class FtpStatus {
    Resolving = 0,
    Connecting = 1,
    Connected = 2,
    Disconnecting = 3,
    Disconnected = 4,
    Text = 5,
    Transferring = 6,
    Ready = 7,
    Aborted = 8
};
enum class WorkMode { Read, Write };

// Why a session counts as lost.
enum class FtpLoss {
    None,
    TimedOut,        // nothing came for NoDataTimeoutSeconds
    Unreachable,     // the connection broke and the server could not be reached again
    ListingTooLarge, // a LIST reply passed kMaxListingBytes
};

// A LIST reply longer than this fails as a broken transfer instead of filling memory.
inline constexpr std::size_t kMaxListingBytes = std::size_t{64} << 20;
// How long Disconnect waits for the server's answer to QUIT.
inline constexpr int kQuitWaitSeconds = 3;
// A continued transfer starts this many bytes before the end of what arrived, and those bytes
// must come again as they were: a file replaced on the server is then not continued.
inline constexpr std::size_t kResumeOverlapBytes = 64 * 1024;

struct FtpEvents {
    std::function<void(FtpStatus, const std::string& text)> status;
    std::function<void()> workBegin;
    std::function<void(std::int64_t bytesSoFar)> work;
    std::function<void(WorkMode)> workEnd;
    std::function<void()> idle; // called at least every 100 ms while waiting
    // Asked as often as idle: true ends the request at once, and the call throws FtpCancelled.
    std::function<bool()> cancelled;
};

class FtpClient {
  public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    std::string Host;
    int Port = 21;
    std::string Username;
    std::string Password;
    bool Passive = true;
    // A command or transfer that receives nothing for this long fails.
    int NoDataTimeoutSeconds = 120;
    FtpEvents events;
    // When set, a fetched file is flushed and moved into place by this queue while the next
    // command goes on; its finish() tells which of them failed. Otherwise Get does it itself.
    platform::ReplaceQueue* replaceQueue = nullptr;

    // Opens the control connection and logs in; FtpError with the server's or the system's text.
    void Connect();
    void TypeBinary();
    // CWD relative to the current remote folder / CDUP; FtpError when refused.
    void ChangeDir(const std::string& name);
    void ChangeDirUp();
    // LIST of the current remote folder: its lines without line ends (CRLF or LF), in order.
    std::vector<std::string> List();
    // SIZE of `name` in the current remote folder, or -1 when the server gives none.
    std::int64_t Size(const std::string& name);
    // Fetches `remoteName` into `localPath`, replacing it only once the whole file arrived and
    // its byte count matches `expectedSize` (when not negative, e.g. the size a listing gave) or
    // else the size Size() just gave for it. FtpError otherwise; the old local file is then left
    // as it was. The new file is dated `modified` (a local date-time) when given, before it takes
    // the old one's place, and is on the disk before it does. Costs the data connection and RETR
    // (and TYPE I once after a listing).
    void Get(const std::string& remoteName, const std::string& localPath,
             std::int64_t expectedSize = -1, std::optional<double> modified = std::nullopt);
    // One try at `remoteName` into `part`, after the bytes it already holds: REST asks the server
    // to continue there, and a server that refuses it sends the file from its first byte. Ends
    // with the whole file in `part`, its byte count `expectedSize` when that is not negative.
    // A file that passes that size, or a continued one that ends short of it or whose bytes
    // before the cut came back different, is fetched once more from its first byte within the
    // call. Throws FtpTransferCut when the transfer broke off and the server still answers,
    // FtpConnectionLost when it does not, FtpError otherwise; what arrived stays in `part`.
    void Receive(const std::string& remoteName, FtpTempFile& part, std::int64_t expectedSize);
    // After a loss or a cut: a new connection and login, in the same remote folder. Throws
    // FtpConnectionLost (the session then counts as lost, unreachable) when it cannot be made.
    void Reconnect();
    bool Connected() const;
    // True from a loss (see FtpConnectionLost) until the next Connect: every call then fails at
    // once.
    bool Lost() const;
    // Why the session was lost, and the library's text of it (empty while not lost).
    FtpLoss Loss() const;
    const std::string& LossText() const;
    // Sends QUIT and closes the connection, waiting at most kQuitWaitSeconds for the answer with
    // `idle` called meanwhile; harmless when not connected.
    void Disconnect();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace net
