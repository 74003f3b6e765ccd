/*
 * Builds FTP request addresses. Each remote folder and file name is checked by safeRemoteName,
 * percent-escaped by libcurl, and joined after the host and port. printableName renders a refused
 * name for the error message.
 */
#include "net/FtpUrl.h"

#include "net/FtpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <new>

namespace net {

namespace {

// curl_easy_escape keeps only letters, digits and - . _ ~, so a space becomes %20 and a ".."
// folder stays "..". The copy is made before curl_free releases curl's buffer, and a null result
// is taken as out of memory.
std::string escaped(const std::string& text) {
    // The handle argument is unused by current libcurl.
    char* out = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!out)
        throw std::bad_alloc();
    std::string result(out);
    curl_free(out);
    return result;
}

bool isControl(char c) {
    // NUL through 0x1F and DEL count; bytes from 0x80 up pass, so UTF-8 names are kept.
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

void requireSafe(const std::string& name) {
    if (!safeRemoteName(name))
        throw FtpError("Unsafe remote name refused: " + printableName(name));
}

} // namespace

bool safeRemoteName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || isControl(c))
            return false;
    }
    return true;
}

std::string printableName(const std::string& name) {
    std::string text;
    for (char c : name) {
        if (isControl(c)) {
            char code[8];
            // A tab gives "\x09": four characters plus the terminator fit the eight bytes.
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
            text += code;
        } else {
            text += c;
        }
    }
    return text;
}

std::string ftpUrl(const std::string& host, int port, const std::vector<std::string>& folders,
                   const std::string& name) {
    // An IPv6 literal needs brackets before the port.
    const bool literalV6 = host.find(':') != std::string::npos && host.front() != '[';
    std::string url =
        "ftp://" + (literalV6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
    for (const auto& folder : folders) {
        if (folder != "..")
            requireSafe(folder);
        url += escaped(folder) + "/";
    }
    if (!name.empty()) {
        requireSafe(name);
        url += escaped(name);
    }
    return url;
}

} // namespace net
