#include "net/FtpTempFile.h"

#include "net/FtpClient.h"
#include "net/FtpUrl.h"
#include "platform/FileTimes.h"
#include "platform/ReplaceQueue.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace net {

namespace {

std::string pathText(const std::filesystem::path& path) {
    return path.string();
}

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

} // namespace

bool isTemporaryName(const std::string& fileName) {
    // Letter case does not tell names apart on every file system.
    std::string name = fileName;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const std::string suffix = kTempSuffix;
    const auto at = name.rfind(suffix);
    if (at == std::string::npos || at == 0)
        return false;
    // Earlier versions added "-<process id>".
    std::size_t rest = at + suffix.size();
    if (rest < name.size() && name[rest] == '-' && rest + 1 < name.size()) {
        ++rest;
        while (rest < name.size() && name[rest] >= '0' && name[rest] <= '9')
            ++rest;
    }
    return rest == name.size();
}

FtpTempFile::FtpTempFile(const std::filesystem::path& target) : target_(target) {
    // The OS would take the path only up to a NUL, which may name another file.
    if (target.native().find(std::filesystem::path::value_type{}) !=
        std::filesystem::path::string_type::npos)
        throw FtpError("Invalid local file name: " + printableName(target.string()));
    const auto folder = target.parent_path();
    // One name per target: a run that was killed leaves it, the next fetch reuses it.
    const std::string name = target.filename().string() + kTempSuffix;
    temp_ = folder.empty() ? std::filesystem::path(name) : folder / name;
    file_ = openForWriting(temp_);
    if (!file_)
        throw FtpError("Cannot create file " + pathText(temp_) + ": " + std::strerror(errno));
}

FtpTempFile::~FtpTempFile() {
    if (file_)
        std::fclose(file_);
    if (!moved_) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
    }
}

bool FtpTempFile::write(const char* data, std::size_t size) {
    if (!file_)
        return false;
    if (std::fwrite(data, 1, size, file_) != size) {
        writeError_ = "Cannot write file " + pathText(temp_) + ": " + std::strerror(errno);
        return false;
    }
    // A large file goes to the disk while it arrives, not all at its flush.
    constexpr std::int64_t kFlushStep = 8 << 20;
    if ((written_ + static_cast<std::int64_t>(size)) / kFlushStep != written_ / kFlushStep)
        platform::startFlush(file_);
    written_ += static_cast<std::int64_t>(size);
    return true;
}

void FtpTempFile::replaceTarget(std::optional<double> modified, platform::ReplaceQueue* queue) {
    std::FILE* file = file_;
    file_ = nullptr;
    if (!file)
        throw FtpError("Cannot write file " + pathText(temp_) + ": " + std::strerror(errno));
    // Flushed here unless the queue flushes it with others.
    const bool flushed = queue || platform::flushOpenFile(file);
    const int flushErrno = errno;
    if (std::fclose(file) != 0 || !flushed)
        throw FtpError("Cannot write file " + pathText(temp_) + ": " +
                       std::strerror(flushed ? errno : flushErrno));
    // Dated before the move: under its name the file never carries the wrong time.
    if (modified)
        platform::setFileModifiedTime(pathText(temp_), *modified);
    if (queue) {
        std::error_code error;
        const std::filesystem::path from = std::filesystem::absolute(temp_, error);
        const std::filesystem::path to = std::filesystem::absolute(target_, error);
        if (error)
            throw FtpError("Cannot replace file " + pathText(target_) + ": " + error.message());
        queue->add(from, to);
        moved_ = true;
        return;
    }
    std::string reason;
    if (!platform::replaceFile(temp_, target_, &reason))
        throw FtpError("Cannot replace file " + pathText(target_) + ": " + reason);
    moved_ = true;
}

} // namespace net
