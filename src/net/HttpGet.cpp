#include "net/HttpGet.h"

#include "net/CurlGlobal.h"
#include "net/CurlSlices.h"

#include <curl/curl.h>

#include <memory>

namespace net {

namespace {

struct BodySink {
    std::string* body;
    std::size_t limit;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        return 0; // curl reports a write error and stops
    }
    sink->body->append(data, bytes);
    return bytes;
}

} // namespace

HttpResponse httpGet(const std::string& url, const HttpGetOptions& options) {
    ensureCurlGlobalInit();
    HttpResponse response;
    CurlEasy easy(curl_easy_init());
    if (!easy) {
        return response;
    }
    CURL* h = easy.get();
    std::string body;
    BodySink sink{&body, options.maxBodyBytes};
    // The response wait is a stall limit: less than one byte a second for that long ends the
    // request. curl counts it in whole seconds.
    const long stallSeconds =
        options.responseTimeoutMs <= 0 ? 1 : (options.responseTimeoutMs + 999) / 1000;

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // An empty proxy text overrides http_proxy and friends: the request goes straight out.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.connectTimeoutMs + options.responseTimeoutMs);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    if (curl_easy_perform(h) != CURLE_OK) {
        return response;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.answered = true;
    response.status = status;
    response.body = std::move(body);
    return response;
}

} // namespace net
