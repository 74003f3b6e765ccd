#include "net/HttpStatusCheck.h"

#include "net/CurlGlobal.h"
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

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Runs the request to its end in slices, calling `idle` between them.
CURLcode perform(CURL* easy, const std::function<void()>& idle) {
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Taken out again however the loop ends, an exception of `idle` included.
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), easy};
    CURLcode result = CURLE_FAILED_INIT;
    for (;;) {
        int running = 0;
        const CURLMcode multiResult = curl_multi_perform(multi.get(), &running);
        bool done = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || multiResult != CURLM_OK || running == 0)
            break;
        long wait = -1;
        curl_multi_timeout(multi.get(), &wait);
        if (wait < 0 || wait > 250)
            wait = 250;
        if (wait > 0)
            curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(wait), nullptr);
        if (idle)
            idle();
    }
    return result;
}

} // namespace

long httpStatusCode(const std::string& url, const std::string& userAgent, long timeoutSeconds,
                    const std::function<void()>& idle) {
    ensureCurlGlobalInit();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        return 0;
    std::unique_ptr<curl_slist, ListDeleter> headers(
        curl_slist_append(nullptr, "Cache-Control: no-cache"));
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
