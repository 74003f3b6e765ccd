#include "net/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace net {

void ensureCurlGlobalInit() {
    static std::once_flag once;
    // Never undone: handles may be in use until the program ends.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace net
