// One plain HTTP GET whose failures all read as "no answer".
#pragma once

#include <cstddef>
#include <string>

namespace net {

struct HttpResponse {
    bool answered = false; // a complete response arrived
    long status = 0;       // its status code, when answered
    std::string body;      // its body as received
};

struct HttpGetOptions {
    long connectTimeoutMs = 3000;
    // Longest wait for the answer once connected; also bounds the whole request to
    // connectTimeoutMs + responseTimeoutMs, so a trickling server cannot hold the caller.
    long responseTimeoutMs = 3000;
    // A body larger than this is not an answer this program expects; the request is abandoned.
    std::size_t maxBodyBytes = std::size_t{1} << 20;
};

// Fetches `url` without a proxy and without following redirects. Never throws: no network, a
// refused connection, a timeout or an oversized body give a response with answered == false.
HttpResponse httpGet(const std::string& url, const HttpGetOptions& options = {});

} // namespace net
