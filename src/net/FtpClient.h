// FTP session of the update run over one libcurl handle, which keeps the control connection
// between calls. Every wait is cut in slices so that `idle` can let the window paint.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace net {

class FtpError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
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

struct FtpEvents {
    std::function<void(FtpStatus, const std::string& text)> status;
    std::function<void()> workBegin;
    std::function<void(std::int64_t bytesSoFar)> work;
    std::function<void(WorkMode)> workEnd;
    std::function<void()> idle; // called at least every 100 ms while waiting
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
    // Fetches `remoteName` into `localPath`, replacing it only once the whole file arrived
    // (and, when the server gave a size, its byte count matches). FtpError otherwise; the old
    // local file is then left as it was.
    void Get(const std::string& remoteName, const std::string& localPath);
    bool Connected() const;
    // Sends QUIT and closes the connection; harmless when not connected.
    void Disconnect();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace net
