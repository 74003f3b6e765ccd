#include "net/FtpUrl.h"

#include <curl/curl.h>

#include <stdexcept>

namespace net {

namespace {

std::string escaped(const std::string& text) {
    // The handle argument is unused by current libcurl.
    char* out = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!out)
        throw std::bad_alloc();
    std::string result(out);
    curl_free(out);
    return result;
}

} // namespace

std::string ftpUrl(const std::string& host, int port, const std::vector<std::string>& folders,
                   const std::string& name) {
    // An IPv6 literal needs brackets before the port.
    const bool literalV6 = host.find(':') != std::string::npos && host.front() != '[';
    std::string url =
        "ftp://" + (literalV6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    for (const auto& folder : folders)
        url += escaped(folder) + "/";
    if (!name.empty())
        url += escaped(name);
    return url;
}

} // namespace net
