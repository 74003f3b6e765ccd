#include "platform/Platform.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Where a write to `path` lands on a case-sensitive file system when the name is meant as Windows
// means it: an existing entry in any letter case, else the name inside its (case-found) folder.
std::optional<fs::path> targetOf(const std::string& path) {
    if (const std::optional<std::string> found = findPath(path)) {
        return fs::path(*found);
    }
    std::string text = path;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    const fs::path target(text);
    if (!target.has_filename()) {
        return std::nullopt;
    }
    if (!target.has_parent_path()) {
        return target;
    }
    const std::optional<std::string> folder = findPath(target.parent_path().string());
    if (!folder) {
        return std::nullopt;
    }
    return fs::path(*folder) / target.filename();
}

} // namespace

bool copyFile(const std::string& from, const std::string& to, bool overwrite) {
    const std::optional<std::string> source = findPath(from);
    const std::optional<fs::path> target = targetOf(to);
    if (!source || !target) {
        return false;
    }
    std::error_code ec;
    if (!fs::is_regular_file(*source, ec)) {
        return false;
    }
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    if (!fs::copy_file(*source, *target, options, ec) || ec) {
        return false;
    }
    // CopyFileW keeps the modification time, and the update run compares file times.
    const fs::file_time_type time = fs::last_write_time(*source, ec);
    if (!ec) {
        fs::last_write_time(*target, time, ec);
    }
    return true;
}

bool deleteFile(const std::string& path) {
    const std::optional<std::string> found = findPath(path);
    if (!found) {
        return false;
    }
    std::error_code ec;
    // DeleteFileW removes files only, never a folder.
    if (fs::is_directory(fs::symlink_status(*found, ec))) {
        return false;
    }
    return fs::remove(*found, ec) && !ec;
}

} // namespace platform
