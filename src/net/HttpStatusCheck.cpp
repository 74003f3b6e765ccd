#include "net/HttpStatusCheck.h"

#include "net/CurlGlobal.h"
#include "net/CurlSlices.h"
#include "net/HttpUrlEncode.h"

#include <curl/curl.h>

#include <memory>

namespace net {

namespace {

// The status is known once the final answer's head is in: the request ends there, so neither a
// body nor a server that stalls after the head can hold the caller.
std::size_t endAfterHead(char* data, std::size_t size, std::size_t count, void* user) {
    const std::size_t bytes = size * count;
    const bool blankLine =
        (bytes == 2 && data[0] == '\r' && data[1] == '\n') || (bytes == 1 && data[0] == '\n');
    if (blankLine) {
        long status = 0;
        curl_easy_getinfo(static_cast<CURL*>(user), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200)
            return 0;
    }
    return bytes;
}

std::size_t refuseBody(char*, std::size_t, std::size_t, void*) {
    return 0;
}

// Runs the request to its end in slices, calling `idle` between them.
CURLcode perform(CURL* easy, const std::function<void()>& idle) {
    CurlMulti multi(curl_multi_init());
    CurlSlices transfer(multi.get(), easy);
    if (!transfer.attached())
        return CURLE_FAILED_INIT;
    for (;;) {
        const CurlSlices::Slice slice = transfer.perform();
        if (slice.finished())
            return slice.done ? slice.result : CURLE_FAILED_INIT;
        transfer.waitAtMost(250);
        if (idle)
            idle();
    }
}

} // namespace

long httpStatusCode(const std::string& url, const std::string& userAgent, long timeoutSeconds,
                    const std::function<void()>& idle) {
    ensureCurlGlobalInit();
    CurlEasy easy(curl_easy_init());
    if (!easy)
        return 0;
    CurlList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (!headers || !curl_slist_append(headers.get(), "Pragma: no-cache"))
        return 0;
    const std::string address = encodeUrl(url);
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, endAfterHead);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, h);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, refuseBody);
    if (timeoutSeconds > 0) {
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    }
    const CURLcode result = perform(h, idle);
    // Ended on purpose after the head: the answer arrived.
    if (result != CURLE_OK && result != CURLE_WRITE_ERROR)
        return 0;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

} // namespace net
