#include "net/FtpTempFile.h"

#include "net/FtpClient.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace net {

namespace {

std::string pathText(const std::filesystem::path& path) {
    return path.string();
}

long processId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

std::FILE* openForWriting(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

} // namespace

FtpTempFile::FtpTempFile(const std::filesystem::path& target) : target_(target) {
    const auto folder = target.parent_path();
    const std::string name = target.filename().string() + ".dau-tmp-" + std::to_string(processId());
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
    written_ += static_cast<std::int64_t>(size);
    return true;
}

void FtpTempFile::replaceTarget() {
    std::FILE* file = file_;
    file_ = nullptr;
    if (!file || std::fclose(file) != 0)
        throw FtpError("Cannot write file " + pathText(temp_) + ": " + std::strerror(errno));
    std::error_code error;
    std::filesystem::rename(temp_, target_, error);
    if (error)
        throw FtpError("Cannot replace file " + pathText(target_) + ": " + error.message());
    moved_ = true;
}

} // namespace net
