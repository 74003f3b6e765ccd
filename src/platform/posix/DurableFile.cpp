#include "platform/DurableFile.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// fdatasync keeps going after a signal interrupted it.
bool syncData(int fd) {
    int result = 0;
    do {
        result = ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// A file's data through a descriptor opened for it alone; Linux flushes a file's data through
// any descriptor of it, a read-only one too.
bool syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = flags & O_DIRECTORY ? ::fsync(fd) == 0 : syncData(fd);
    ::close(fd);
    return ok;
}

#ifdef __linux__
// Write-back started from a thread of its own: sync_file_range may wait for the disk's queue,
// which the download must not. Each job holds a duplicate of the file's descriptor, so the file
// may be closed meanwhile.
class WriteBack {
  public:
    static WriteBack& instance() {
        // Never destroyed: its thread may still be waiting when the program ends.
        static WriteBack* const writeBack = new WriteBack;
        return *writeBack;
    }
    void post(int fd) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(fd);
        }
        changed_.notify_one();
    }

  private:
    WriteBack() {
        std::thread([this] { run(); }).detach();
    }
    [[noreturn]] void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !pending_.empty(); });
            const int fd = pending_.front();
            pending_.pop_front();
            lock.unlock();
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<int> pending_;
};
#endif

} // namespace

fs::path systemPath(const std::string& text) {
    return fs::path(text);
}

bool flushOpenFile(std::FILE* file) {
    return file && std::fflush(file) == 0 && syncData(::fileno(file));
}

void startFlush(std::FILE* file) {
#ifdef __linux__
    if (!file || std::fflush(file) != 0)
        return;
    const int fd = ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 0);
    if (fd >= 0)
        WriteBack::instance().post(fd);
#else
    (void)file;
#endif
}

bool flushFile(const fs::path& path) {
    return syncPath(path, O_RDONLY);
}

bool flushFileAndAttributes(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
}

std::vector<bool> flushFiles(const std::vector<fs::path>& paths) {
    std::vector<int> fds;
    fds.reserve(paths.size());
    for (const fs::path& path : paths) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#ifdef __linux__
        // Every file's blocks are placed before the first fdatasync commits the journal, so that
        // one commit holds them all and the later fdatasyncs find theirs done.
        if (fd >= 0)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        fds.push_back(fd);
    }
    std::vector<bool> ok;
    ok.reserve(paths.size());
    for (const int fd : fds) {
        ok.push_back(fd >= 0 && syncData(fd));
        if (fd >= 0)
            ::close(fd);
    }
    return ok;
}

bool flushFolder(const fs::path& folder) {
    return syncPath(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

bool moveOver(const fs::path& from, const fs::path& to, std::string* error) {
    // The new file takes the mode of the one it replaces (a program stays executable), on the
    // disk before the move: set after it, a power cut could leave the new program whole but
    // not executable.
    struct stat old {};
    struct stat replacement {};
    if (::stat(to.c_str(), &old) == 0 && ::stat(from.c_str(), &replacement) == 0 &&
        (old.st_mode & 07777) != (replacement.st_mode & 07777) &&
        ::chmod(from.c_str(), old.st_mode & 07777) == 0)
        flushFileAndAttributes(from);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace platform
