#include "net/FtpTempFile.h"

#include "net/FtpClient.h"
#include "net/FtpUrl.h"
#include "platform/FileTimes.h"
#include "platform/ReplaceQueue.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace net {

namespace {

std::string pathText(const std::filesystem::path& path) {
    return path.string();
}

// `mode`: "wb" to start empty, "ab" to go on after what the file holds.
std::FILE* openForWriting(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    return _wfopen(path.c_str(), mode[0] == 'a' ? L"ab" : L"wb");
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool allDigits(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to)
        return false;
    for (std::size_t i = from; i < to; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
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
    // Earlier versions added "-<process id>"; a kept start adds "-<size>-<time>".
    std::size_t rest = at + suffix.size();
    for (int group = 0; group < 2 && rest < name.size() && name[rest] == '-'; ++group) {
        std::size_t end = rest + 1;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9')
            ++end;
        if (!allDigits(name, rest + 1, end))
            return false;
        rest = end;
    }
    return rest == name.size();
}

std::string keptPartName(const std::string& targetName, const ListedVersion& version) {
    // Whole seconds: listings give no finer time, and the name must read back the same.
    const long long seconds = std::llround(version.modified * 86400.0);
    return targetName + kTempSuffix + "-" + std::to_string(version.size) + "-" +
           std::to_string(seconds < 0 ? 0 : seconds);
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
    open("wb");
}

FtpTempFile::FtpTempFile(const std::filesystem::path& target, const ListedVersion& version)
    : FtpTempFile(target) {
    version_ = version;
    if (version.size < 0)
        return;
    const std::string keptName = keptPartName(target.filename().string(), version);
    const auto folder = target.parent_path();
    const std::filesystem::path kept =
        folder.empty() ? std::filesystem::path(keptName) : folder / keptName;
    std::error_code error;
    if (!std::filesystem::is_regular_file(kept, error))
        return;
    // Taken back under the working name: bytes added from here on are not on the disk yet, and a
    // run that dies now must not leave them under a name the next run trusts.
    std::fclose(file_);
    file_ = nullptr;
    if (!platform::moveOver(kept, temp_)) {
        open("wb");
        return;
    }
    open("ab");
    const std::int64_t size = platform::fileSize(temp_);
    if (size < 0 || size > version.size) {
        // Not the start of that version after all.
        std::fclose(file_);
        file_ = nullptr;
        open("wb");
        return;
    }
    written_ = size;
    continued_ = size;
}

void FtpTempFile::open(const char* mode) {
    file_ = openForWriting(temp_, mode);
    if (!file_)
        throw FtpError("Cannot create file " + pathText(temp_) + ": " + std::strerror(errno));
}

bool FtpTempFile::restart(bool counted) {
    if (file_)
        std::fclose(file_);
    file_ = openForWriting(temp_, "wb");
    if (!file_) {
        writeError_ = "Cannot write file " + pathText(temp_) + ": " + std::strerror(errno);
        return false;
    }
    fetchedAgain_ += written_;
    written_ = 0;
    if (counted)
        ++restarts_;
    return true;
}

std::optional<std::string> FtpTempFile::tail(std::size_t count) {
    if (!file_ || std::fflush(file_) != 0)
        return std::nullopt;
    const std::int64_t take = std::min<std::int64_t>(static_cast<std::int64_t>(count), written_);
    std::ifstream in(temp_, std::ios::binary);
    in.seekg(written_ - take);
    std::string bytes(static_cast<std::size_t>(take), '\0');
    if (take > 0 && !in.read(bytes.data(), take))
        return std::nullopt;
    return bytes;
}

bool FtpTempFile::keep() {
    if (!file_ || !version_ || version_->size < 0 || written_ <= 0)
        return false;
    std::FILE* file = file_;
    file_ = nullptr;
    const bool flushed = platform::flushOpenFile(file);
    if (std::fclose(file) != 0 || !flushed)
        return false;
    const auto folder = temp_.parent_path();
    const std::string keptName = keptPartName(target_.filename().string(), *version_);
    if (!platform::replaceFile(temp_, folder.empty() ? std::filesystem::path(keptName)
                                                     : folder / keptName))
        return false;
    moved_ = true;
    return true;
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
