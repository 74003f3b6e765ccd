/*
 * add queues a job under the mutex and wakes the worker. work takes every waiting job as one
 * batch, sets busy_, and runs replaceBatch without the lock. finish waits until nothing is pending
 * or busy, then hands back the gathered failures. The destructor sets stopping_, but the worker
 * still drains what is pending before it returns.
 */
#include "platform/ReplaceQueue.h"

#include "platform/DurableFile.h"

#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace platform {

// worker_ is declared last, so its thread starts only after the mutex, condition and queues exist.
ReplaceQueue::ReplaceQueue() : worker_([this] { work(); }) {}

ReplaceQueue::~ReplaceQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.wait();
}

void ReplaceQueue::add(fs::path from, fs::path to) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(Job{std::move(from), std::move(to)});
    }
    changed_.notify_all();
}

std::vector<ReplaceQueue::Failure> ReplaceQueue::finish() {
    std::unique_lock lock(mutex_);
    // Both conditions are needed, because busy_ covers a batch already taken out of pending_ but
    // still being replaced.
    changed_.wait(lock, [this] { return pending_.empty() && !busy_; });
    return std::exchange(failures_, {});
}

void ReplaceQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        // The worker returns only when stopping with nothing left, so jobs added before
        // destruction are still done.
        if (pending_.empty())
            return; // stopping, with nothing left
        std::vector<Job> batch(std::make_move_iterator(pending_.begin()),
                               std::make_move_iterator(pending_.end()));
        pending_.clear();
        busy_ = true;
        // Unlocking lets add keep queueing while the disk work runs; those jobs form the next
        // batch.
        lock.unlock();
        replaceBatch(batch);
        lock.lock();
        busy_ = false;
        // Wakes finish, which waits for busy_ to drop.
        changed_.notify_all();
    }
}

void ReplaceQueue::replaceBatch(const std::vector<Job>& batch) {
    std::vector<fs::path> files;
    files.reserve(batch.size());
    for (const Job& job : batch)
        files.push_back(job.from);
    // One flushFiles call for the whole batch; its answers follow the job order, so flushed[i]
    // belongs to batch[i].
    const std::vector<bool> flushed = flushFiles(files);
    std::vector<Failure> failures;
    std::vector<fs::path> folders;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const Job& job = batch[i];
        std::string reason;
        // Never over the old file before the new one's bytes are on the disk.
        if (!flushed[i]) {
            reason = "Cannot write file " + job.from.string() + " to the disk.";
        } else if (!moveOver(job.from, job.to, &reason)) {
            reason = "Cannot replace file " + job.to.string() + ": " + reason;
        } else {
            const fs::path folder = job.to.parent_path();
            bool known = false;
            for (const fs::path& seen : folders)
                known = known || seen == folder;
            if (!known)
                folders.push_back(folder);
            continue;
        }
        std::error_code ignored;
        // After a failure the source file is removed and the target is left as it was.
        fs::remove(job.from, ignored);
        failures.push_back(Failure{job.to, reason});
    }
    // One flush per folder makes all the batch's moves durable.
    for (const fs::path& folder : folders) {
        // A folder that cannot be flushed means its moves may not survive a cut, so each job of
        // the batch whose target lies there is reported.
        if (!flushFolder(folder)) {
            for (const Job& job : batch)
                if (job.to.parent_path() == folder)
                    failures.push_back(Failure{job.to, "Cannot write folder " + folder.string() +
                                                           " to the disk."});
        }
    }
    if (!failures.empty()) {
        std::lock_guard lock(mutex_);
        // Failures are gathered without the lock and appended in one step under it.
        failures_.insert(failures_.end(), failures.begin(), failures.end());
    }
}

} // namespace platform
