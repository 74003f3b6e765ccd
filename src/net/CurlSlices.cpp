/*
 * Attaches the easy handle for this object's life and reports curl's results for that handle
 * alone; the destructor removes it only if attaching succeeded.
 */
#include "net/CurlSlices.h"

namespace net {

CurlSlices::CurlSlices(CURLM* multi, CURL* easy)
    : multi_(multi), easy_(easy),
      attached_(multi && easy && curl_multi_add_handle(multi, easy) == CURLM_OK) {}

CurlSlices::~CurlSlices() {
    if (attached_)
        curl_multi_remove_handle(multi_, easy_);
}

CurlSlices::Slice CurlSlices::perform() {
    Slice slice;
    slice.multiResult = curl_multi_perform(multi_, &slice.running);
    int left = 0;
    // Drains every queued message; messages of other handles are read and dropped.
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
            slice.result = message->data.result;
            slice.done = true;
        }
    }
    // A failed multi call without a done message still ends the caller's loop.
    if (slice.multiResult != CURLM_OK && !slice.done) {
        slice.result = CURLE_FAILED_INIT;
        slice.multiFailed = true;
        slice.done = true;
    }
    return slice;
}

void CurlSlices::waitAtMost(int maxMs) {
    long wait = -1;
    curl_multi_timeout(multi_, &wait);
    // Negative means curl set no timeout; e.g. curl asking 250 ms with maxMs 100 waits 100.
    if (wait < 0 || wait > maxMs)
        wait = maxMs;
    if (wait > 0)
        curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait), nullptr);
}

} // namespace net
