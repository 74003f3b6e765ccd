// One file fetched over HTTP by GET into a local path, as the service-file download does it: the
// request carries fixed headers, follows no redirect, uses no proxy and no authentication, and
// asks for the whole file. Every wait is cut in slices so that `idle` can let a window paint.
#pragma once

#include "util/Failure.h"

#include <cstdint>
#include <functional>
#include <string>

namespace net {

class HttpDownloadError : public util::Failure {
  public:
    using util::Failure::Failure;
};

struct HttpDownloadEvents {
    // The answer is a success and its body begins: its announced length, -1 when none was given.
    std::function<void(std::int64_t total)> workBegin;
    // Bytes of the body received so far, whenever they grew.
    std::function<void(std::int64_t bytesSoFar)> work;
    // The transfer is over, whatever its outcome.
    std::function<void()> workEnd;
    // Called at least every SliceMilliseconds while the transfer waits on the network.
    std::function<void()> idle;
    // Asked as often as idle: true ends the transfer at once as a failure (the user gave up).
    std::function<bool()> cancelled;
};

class HttpDownload {
  public:
    // Request headers sent with every GET.
    static constexpr const char* kAccept = "text/html, */*";
    static constexpr const char* kContentType = "text/html";
    static constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

    // A transfer (or a connection attempt) that receives nothing for this long fails.
    int NoDataTimeoutSeconds = 120;
    // A transfer slower than LowSpeedBytesPerSecond for LowSpeedSeconds on end fails, so a server
    // that trickles a few bytes cannot keep the service stopped for hours. A shop on a poor line
    // (an old 256 kbit/s ADSL shared with the tills, a mobile modem, even dial-up at 5 KB/s) gets
    // several KB/s, far above 1 KB/s; below that for two whole minutes a service program of a few
    // megabytes would take hours, and trying again at the next run is better.
    int LowSpeedBytesPerSecond = 1024;
    int LowSpeedSeconds = 120;
    int SliceMilliseconds = 250;
    HttpDownloadEvents events;

    // Fetches `url` into `path`. The body is written to a temporary file beside `path`, which
    // replaces `path` only when the answer was a success (2xx), the body is not empty and its
    // completeness can be told: the byte count matches the announced length, or the body came in
    // chunks up to the final one. A body without a length that just ends with the connection may
    // be cut anywhere, so it is refused. HttpDownloadError otherwise, with `path` left as it was;
    // when the temporary file cannot be created no request is sent.
    void Get(const std::string& url, const std::string& path);
};

} // namespace net
