/*
 * Fetches one file with a single libcurl easy handle, driven in slices through a multi handle. The
 * temporary file is created before anything is sent. takeHeader and takeBody share a Transfer
 * record: the header side records the final status, announced length and chunking, and the body
 * side writes to the FtpTempFile only after a 2xx head and stamps lastData. Between slices the
 * loop reports progress, asks for cancellation and applies the no-data limit. Afterwards the
 * outcome is reduced to one error text, and only when there is none is the temporary file moved
 * over the target.
 */
#include "net/HttpDownload.h"

#include "net/CurlGlobal.h"
#include "net/CurlSlices.h"
#include "net/FtpTempFile.h"
#include "net/HttpUrlEncode.h"

#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace net {

namespace {

// State of one request, shared with curl's callbacks.
struct Transfer {
    // Needed by takeHeader to read the response code and content length from curl.
    CURL* easy = nullptr;
    // Not owned: the unique_ptr in Get owns the file and outlives the transfer.
    FtpTempFile* file = nullptr;
    std::string statusLine;   // first line of the final answer, without its line end
    long status = 0;          // its status code
    bool headersDone = false; // the final answer's headers are in
    // Content length of the final answer; stays -1 when curl reports none.
    std::int64_t announced = -1;
    bool chunked = false; // the final answer's body comes in chunks, ended by an empty one
    // Body bytes written so far; the loop reports them whenever they differ from what it reported
    // last.
    std::int64_t bytes = 0;
    bool refused = false; // the body of an answer that is no success was turned away
    // Stamped by every header and body callback; the loop measures the no-data limit from it.
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();
};

bool isSuccess(long status) {
    // Only 2xx counts: a 3xx is a failure here, since redirects are not followed.
    return status >= 200 && status <= 299;
}

std::string lowerAscii(std::string text) {
    // Only A to Z change, so header names match whatever their case while other bytes stay
    // untouched.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string trimLineEnd(const char* data, std::size_t size) {
    // "HTTP/1.1 200 OK\r\n" gives "HTTP/1.1 200 OK", and the blank line that ends a head gives "".
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

std::size_t takeHeader(char* data, std::size_t size, std::size_t count, void* user) {
    // curl calls this once per header line of every answer, interim ones included.
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer->lastData = std::chrono::steady_clock::now();
    const std::string line = trimLineEnd(data, bytes);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line starts a new answer, so the flags of an interim head cannot carry over
        // into the final one.
        transfer->statusLine = line;
        transfer->headersDone = false;
        transfer->chunked = false;
    } else if (lowerAscii(line).rfind("transfer-encoding:", 0) == 0) {
        // curl checks the chunks and their final empty one itself.
        transfer->chunked = lowerAscii(line).find("chunked") != std::string::npos;
    } else if (line.empty()) {
        // The blank line ends a head, and curl's response code tells whether that head was the
        // final one.
        long status = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
        // An interim answer (100 Continue) is followed by the real one.
        if (status >= 200) {
            transfer->status = status;
            transfer->headersDone = true;
            // The announced length is set only when curl reports a non-negative length, so it
            // stays -1 when none was given.
            curl_off_t length = -1;
            if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                    CURLE_OK &&
                length >= 0)
                transfer->announced = static_cast<std::int64_t>(length);
        }
    }
    // Taking the whole line lets curl go on; any other count would abort the transfer.
    return bytes;
}

std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
    // The status is already known here, because a body always follows the end of its head.
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer->lastData = std::chrono::steady_clock::now();
    if (!isSuccess(transfer->status)) {
        // Marks the abort as a refusal, so the outcome shows the status line rather than curl's
        // write error.
        transfer->refused = true;
        return 0; // curl stops with a write error; nothing of an error page reaches the file
    }
    // On failure FtpTempFile keeps the reason in writeError(), which is read after the loop.
    if (!transfer->file->write(data, bytes))
        return 0;
    transfer->bytes += static_cast<std::int64_t>(bytes);
    return bytes;
}

std::string statusFailure(const Transfer& transfer) {
    // For example "HTTP/1.1 404 Not Found", or "HTTP status 404" when no status line was seen.
    return transfer.statusLine.empty() ? "HTTP status " + std::to_string(transfer.status)
                                       : transfer.statusLine;
}

} // namespace

void HttpDownload::Get(const std::string& url, const std::string& path) {
    ensureCurlGlobalInit();
    if (url.empty())
        throw HttpDownloadError("No address given.");
    // Created before anything is sent: a folder that cannot take the file costs no request.
    std::unique_ptr<FtpTempFile> temp;
    try {
        // The constructor's exception is passed on as HttpDownloadError with the same text.
        temp = std::make_unique<FtpTempFile>(std::filesystem::path(path));
    } catch (const std::exception& e) {
        throw HttpDownloadError(e.what());
    }

    CurlMulti multi(curl_multi_init());
    CurlEasy easy(curl_easy_init());
    CurlList headers;
    for (const std::string& header :
         {std::string("Accept: ") + kAccept, std::string("Content-Type: ") + kContentType}) {
        // The list keeps its head; only the first append makes one.
        curl_slist* head = curl_slist_append(headers.get(), header.c_str());
        if (!head)
            throw HttpDownloadError("Cannot start the HTTP request.");
        // Only the first append's result is owned by headers; later appends return the same head.
        if (!headers)
            headers.reset(head);
    }
    // Checked after the list is built, so every failure to start gives the same message.
    if (!multi || !easy)
        throw HttpDownloadError("Cannot start the HTTP request.");

    Transfer transfer;
    transfer.easy = easy.get();
    transfer.file = temp.get();
    // Zero-filled, so an empty text after the transfer means curl left no detail.
    char errbuf[CURL_ERROR_SIZE] = {};
    const std::string address = encodeUrl(url);

    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errbuf);
    // Keeps libcurl from using signals, which matters off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // Either form allows only http and https.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    // An empty proxy text overrides http_proxy and friends from the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_NONE));
    // Asks curl for a 512 KiB (524288-byte) receive buffer.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Serves as both the connect timeout and the no-data limit; zero or less turns both off.
    const long limit = NoDataTimeoutSeconds;
    if (limit > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limit);
    // The no-data limit is watched below; curl watches the low speed.
    if (LowSpeedBytesPerSecond > 0 && LowSpeedSeconds > 0) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(LowSpeedBytesPerSecond));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(LowSpeedSeconds));
    }
    CurlSlices slices(multi.get(), h);
    if (!slices.attached())
        throw HttpDownloadError("Cannot start the HTTP request.");

    CURLcode result = CURLE_OK;
    std::string stopped; // why the loop gave up on its own
    transfer.lastData = std::chrono::steady_clock::now();
    // workBegin fires once, after a final 2xx head.
    bool begun = false;
    std::int64_t reported = 0;
    // A setting of zero or less falls back to 250 ms.
    const int sliceMs = SliceMilliseconds > 0 ? SliceMilliseconds : 250;
    for (;;) {
        const CurlSlices::Slice slice = slices.perform();
        // Until curl reports completion, result stays CURLE_OK.
        if (slice.done)
            result = slice.result;
        if (!begun && transfer.headersDone && isSuccess(transfer.status)) {
            begun = true;
            if (events.workBegin)
                events.workBegin(transfer.announced);
        }
        if (transfer.bytes != reported) {
            reported = transfer.bytes;
            if (events.work)
                events.work(reported);
        }
        // The break comes after the progress report, so the last bytes are reported before
        // workEnd.
        if (slice.finished())
            break;
        slices.waitAtMost(sliceMs);
        if (events.idle)
            events.idle();
        if (events.cancelled && events.cancelled()) {
            stopped = "Download canceled.";
            break;
        }
        // With limit 120, a stall whose last callback was 121 s ago ends the loop; the connect
        // phase counts too, since lastData was stamped just before the loop.
        if (limit > 0 &&
            std::chrono::steady_clock::now() - transfer.lastData > std::chrono::seconds(limit)) {
            stopped = "No data received for " + std::to_string(limit) + " seconds.";
            break;
        }
    }
    // Reached on every way out of the loop, but not when Get throws before the loop starts.
    if (events.workEnd)
        events.workEnd();

    std::string error;
    // The loop's own stop wins, then curl's error, then the status, the length and emptiness.
    if (!stopped.empty()) {
        error = stopped;
    } else if (result != CURLE_OK) {
        // Here curl's write error is the refusal of an error page, so the status line tells more.
        if (transfer.refused)
            error = statusFailure(transfer);
        else if (result == CURLE_WRITE_ERROR && !temp->writeError().empty())
            error = temp->writeError();
        else
            error = errbuf[0] != '\0' ? std::string(errbuf) : curl_easy_strerror(result);
    } else if (!isSuccess(transfer.status)) {
        error = statusFailure(transfer);
    } else if (transfer.announced >= 0 && transfer.announced != temp->bytesWritten()) {
        // Announced 1000 with 900 written gives "Transfer incomplete: 900 of 1000 bytes received."
        error = "Transfer incomplete: " + std::to_string(temp->bytesWritten()) + " of " +
                std::to_string(transfer.announced) + " bytes received.";
    } else if (temp->bytesWritten() == 0) {
        // A 2xx with no body never replaces the target.
        error = "Empty answer: no file received.";
    } else if (transfer.announced < 0 && !transfer.chunked) {
        // Such a body ends with the connection, wherever that was cut.
        error = "Answer without a length: the file may be incomplete.";
    }
    if (error.empty()) {
        try {
            // Without a queue or a date, the flush, the move and the folder flush are all done
            // before this returns.
            temp->replaceTarget();
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    // As the exception leaves Get, temp is destroyed, and the temporary file goes with it.
    if (!error.empty())
        throw HttpDownloadError(error);
}

} // namespace net
