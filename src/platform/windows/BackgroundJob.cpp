/*
 * Runs a job on its own Win32 thread: the constructor starts it, waitFor and wait block on the
 * thread handle, and the destructor waits for the job to finish before closing the handle.
 */
#include "platform/BackgroundJob.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <windows.h>

namespace platform {

struct BackgroundJob::Thread {
    std::function<void()> job;
    HANDLE handle = nullptr;
};

namespace {

DWORD WINAPI runJob(void* parameter) {
    static_cast<std::function<void()>*>(parameter)->operator()();
    return 0;
}

} // namespace

BackgroundJob::BackgroundJob(std::function<void()> job) : thread_(std::make_unique<Thread>()) {
    thread_->job = std::move(job);
    // The thread gets the address of the job inside the heap-held Thread, which stays put while
    // this object lives.
    thread_->handle = CreateThread(nullptr, 0, runJob, &thread_->job, 0, nullptr);
    if (!thread_->handle)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "CreateThread");
}

BackgroundJob::~BackgroundJob() {
    wait();
    CloseHandle(thread_->handle);
}

bool BackgroundJob::waitFor(std::chrono::milliseconds limit) {
    // The limit is capped below INFINITE, so even a huge value means a finite wait.
    const auto ms = static_cast<DWORD>(std::min<long long>(limit.count(), INFINITE - 1));
    return WaitForSingleObject(thread_->handle, ms) == WAIT_OBJECT_0;
}

void BackgroundJob::wait() {
    WaitForSingleObject(thread_->handle, INFINITE);
}

} // namespace platform
