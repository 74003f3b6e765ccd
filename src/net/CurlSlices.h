// libcurl handles owned by the C++ side, and one transfer driven a slice at a time on a multi
// handle, so that the caller can paint its window, report progress and give up between slices.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace net {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// The transfer of `easy` on `multi`, attached for the life of this object: it is taken out again
// however the caller's loop ends, an exception of an event handler included.
class CurlSlices {
  public:
    CurlSlices(CURLM* multi, CURL* easy);
    ~CurlSlices();
    CurlSlices(const CurlSlices&) = delete;
    CurlSlices& operator=(const CurlSlices&) = delete;

    // False when curl refused the handle: nothing will run.
    bool attached() const { return attached_; }

    struct Slice {
        bool done = false;          // the transfer ended: `result` says how
        bool multiFailed = false;   // ended because the multi interface failed (`multiResult`)
        CURLcode result = CURLE_OK; // CURLE_FAILED_INIT when the multi interface failed
        CURLMcode multiResult = CURLM_OK;
        int running = 0; // transfers curl still runs; none left ends the loop too
        bool finished() const { return done || running == 0; }
    };
    // Lets curl do the work that is ready now.
    Slice perform();

    // Waits on the transfer's sockets no longer than curl asks (not at all when it asks for
    // none) and never longer than `maxMs`.
    void waitAtMost(int maxMs);

  private:
    CURLM* multi_;
    CURL* easy_;
    bool attached_;
};

} // namespace net
