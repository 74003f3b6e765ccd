/*
 * The job runs on its own thread and sets `done` under the mutex when it returns. waitFor waits up
 * to a limit for that flag before joining. wait and the destructor join with no limit.
 */
#include "platform/BackgroundJob.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {

struct BackgroundJob::Thread {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread thread;
};

BackgroundJob::BackgroundJob(std::function<void()> job) : thread_(std::make_unique<Thread>()) {
    Thread* state = thread_.get();
    // The lambda holds a raw pointer to the heap state, which stays at one address however the
    // BackgroundJob object is moved.
    state->thread = std::thread([state, job = std::move(job)] {
        job();
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
}

BackgroundJob::~BackgroundJob() {
    wait();
}

bool BackgroundJob::waitFor(std::chrono::milliseconds limit) {
    {
        std::unique_lock lock(thread_->mutex);
        // On a timeout this returns false and the thread keeps running, still joinable.
        if (!thread_->ended.wait_for(lock, limit, [this] { return thread_->done; }))
            return false;
    }
    if (thread_->thread.joinable())
        thread_->thread.join();
    return true;
}

void BackgroundJob::wait() {
    if (thread_->thread.joinable())
        thread_->thread.join();
}

} // namespace platform
