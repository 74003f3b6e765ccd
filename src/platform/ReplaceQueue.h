// Durable replacements done on a worker thread while the caller goes on (the next download):
// each file handed over is flushed to the disk and only then moved over its target. Files that
// wait together are flushed together, so that a run of many small files costs few disk commits.
#pragma once

#include "platform/BackgroundJob.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class ReplaceQueue {
  public:
    struct Failure {
        std::filesystem::path target;
        std::string text;
    };

    ReplaceQueue();
    // Finishes what was handed over.
    ~ReplaceQueue();
    ReplaceQueue(const ReplaceQueue&) = delete;
    ReplaceQueue& operator=(const ReplaceQueue&) = delete;

    // Hands over the closed file `from` (absolute path), to be flushed and moved over `to`
    // (absolute path). A file that cannot be flushed or moved is removed, its target untouched.
    void add(std::filesystem::path from, std::filesystem::path to);
    // Waits until everything handed over is in place, durably, or failed; the failures since the
    // last call.
    std::vector<Failure> finish();

  private:
    struct Job {
        std::filesystem::path from;
        std::filesystem::path to;
    };
    void work();
    void replaceBatch(const std::vector<Job>& batch);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> pending_;
    std::vector<Failure> failures_;
    bool busy_ = false;
    bool stopping_ = false;
    // Last, so that it starts once the rest is ready.
    BackgroundJob worker_;
};

} // namespace platform
