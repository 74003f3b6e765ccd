// Whether an address answers: the status code of a GET whose body is not read.
#pragma once

#include <functional>
#include <string>

namespace net {

// Status code of the answer to a GET of `url` sent with `userAgent` and asking every cache on the
// way for a fresh answer; redirects are not followed, the proxy is the one the environment names
// (http_proxy and friends). 0 when no answer came: a bad address, no connection, or nothing
// within `timeoutSeconds` to connect and again to receive. While it waits, `idle` (when given) is
// called at least every quarter of a second, so that a window can paint.
long httpStatusCode(const std::string& url, const std::string& userAgent, long timeoutSeconds = 30,
                    const std::function<void()>& idle = {});

} // namespace net
