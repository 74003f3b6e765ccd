// libcurl's process-wide set-up, which must run once before any handle is made.
#pragma once

namespace net {

// Runs curl_global_init the first time it is called; later calls do nothing.
void ensureCurlGlobalInit();

} // namespace net
