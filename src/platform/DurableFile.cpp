/*
 * Writes and copies files so that a target is only ever replaced by a complete, flushed file. Each
 * routine writes under the target's name plus kTemporarySuffix, flushes that file, then has
 * replaceFile move it over the target and flush the folder. On any failure the temporary is
 * removed and false is returned.
 */
#include "platform/DurableFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

fs::path temporaryOf(const fs::path& target) {
    fs::path temporary = target;
    // "a.exe" becomes "a.exe" followed by the suffix, in the target's own folder.
    temporary += kTemporarySuffix;
    return temporary;
}

std::FILE* openForWriting(const fs::path& path) {
#ifdef _WIN32
    // _wfopen takes the wide path, so names outside the ANSI code page open on Windows.
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

void removeQuietly(const fs::path& path) {
    // A temporary that is already gone is not an error.
    std::error_code ignored;
    fs::remove(path, ignored);
}

} // namespace

bool replaceFile(const fs::path& from, const fs::path& to, std::string* error) {
    // error is handed on to moveOver; only the folder step fills it from errno here.
    if (!moveOver(from, to, error))
        return false;
    // The new name is in place; without this a cut may still bring back the old entry.
    const fs::path folder = to.parent_path();
    // A bare name such as "a.txt" has an empty parent, so the current folder "." is flushed.
    if (!flushFolder(folder.empty() ? fs::path(".") : folder)) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    return true;
}

std::int64_t fileSize(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // -1 for a missing or unreadable file.
    return error ? -1 : static_cast<std::int64_t>(size);
}

bool copyFileDurably(const fs::path& from, const fs::path& to) {
    const std::int64_t size = fileSize(from);
    if (size < 0)
        return false;
    const fs::path temporary = temporaryOf(to);
    std::error_code error;
    // overwrite_existing replaces a temporary left behind by an interrupted earlier run.
    if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error) || error) {
        removeQuietly(temporary);
        return false;
    }
    // The update run compares file times: a copy keeps the time of its original.
    const fs::file_time_type time = fs::last_write_time(from, error);
    // A failure to read or set the time is ignored, and the copy goes on.
    if (!error)
        fs::last_write_time(temporary, time, error);
    // A full disk may leave part of the copy: only a copy as large as its original counts.
    if (!flushFile(temporary) || fileSize(temporary) != size || !replaceFile(temporary, to)) {
        // With an original of 10000 bytes and a copy of 8192, the copy is removed and the target
        // stays as it was.
        removeQuietly(temporary);
        return false;
    }
    return true;
}

bool copyPermissionsDurably(const fs::path& from, const fs::path& to) {
    std::error_code error;
    const fs::perms permissions = fs::status(from, error).permissions();
    if (error)
        return false;
    fs::permissions(to, permissions, error);
    return !error && flushFileAndAttributes(to);
}

bool writeFileDurably(const fs::path& path, const std::string& bytes, std::string* error) {
    const fs::path temporary = temporaryOf(path);
    std::FILE* file = openForWriting(temporary);
    if (!file) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // Succeeds only when every byte is written and the open file is flushed.
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && flushOpenFile(file);
    // Saved before fclose can overwrite errno.
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || !written) {
        // The write's errno is reported when the write failed, and fclose's when only the close
        // failed.
        if (error)
            *error = std::strerror(written ? errno : writeErrno);
        removeQuietly(temporary);
        return false;
    }
    if (!replaceFile(temporary, path, error)) {
        removeQuietly(temporary);
        return false;
    }
    return true;
}

} // namespace platform
