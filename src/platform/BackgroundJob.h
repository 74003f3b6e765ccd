// One job run on a thread of its own while the caller goes on (keeping a window painting, say),
// and waited for in slices. On Windows the thread is the system's own: joining a thread of the
// mingw runtime at the moment it ends could hang for good (seen under wine, on FTP disconnects).
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class BackgroundJob {
  public:
    // Starts `job` at once. The job must not throw; it may not outlive what it refers to, which
    // the destructor guarantees by waiting for its end.
    explicit BackgroundJob(std::function<void()> job);
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Waits at most `limit`; true once the job has ended.
    bool waitFor(std::chrono::milliseconds limit);
    // Waits for the job's end, however long it takes.
    void wait();

  private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

} // namespace platform
