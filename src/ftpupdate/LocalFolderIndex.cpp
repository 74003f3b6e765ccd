/*
 * Indexes a folder's entries by upper-cased name once, at construction. Each lookup first tries
 * the exact name on disk, so a file created after indexing is still found when named exactly, and
 * only then falls back to the case-insensitive index. Time and size queries both resolve the name
 * through pathOf.
 */
#include "ftpupdate/LocalFolderIndex.h"

#include "platform/DurableFile.h"
#include "platform/FileTimes.h"
#include "platform/NameCase.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace ftpupdate {

LocalFolderIndex::LocalFolderIndex(const std::string& folder) : folder_(folder) {
    std::error_code ec;
    // An empty folder means the current one; an error while opening or iterating leaves whatever
    // was indexed so far, without throwing.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string key = platform::upperAscii(name);
        const auto found = byUpperName_.find(key);
        // Of names that differ only in case, the first in case-insensitive order, as a lookup
        // by name would find it.
        if (found == byUpperName_.end() || platform::lessIgnoringCase(name, found->second))
            byUpperName_[key] = name;
    }
}

std::optional<std::string> LocalFolderIndex::pathOf(const std::string& name) const {
    const fs::path base = folder_.empty() ? fs::path(".") : fs::path(folder_);
    std::error_code ec;
    // The exact name must be a regular file; a folder of that name falls through to the index.
    if (fs::is_regular_file(base / name, ec))
        return (base / name).string();
    const auto found = byUpperName_.find(platform::upperAscii(name));
    if (found == byUpperName_.end())
        return std::nullopt;
    return (base / found->second).string();
}

std::optional<double> LocalFolderIndex::modifiedTime(const std::string& name) const {
    const std::optional<std::string> path = pathOf(name);
    return path ? platform::fileModifiedTime(*path) : std::nullopt;
}

std::optional<std::int64_t> LocalFolderIndex::size(const std::string& name) const {
    const std::optional<std::string> path = pathOf(name);
    std::error_code ec;
    // The index fallback may name a folder or a file removed since indexing, so the type is
    // checked again here.
    if (!path || !fs::is_regular_file(*path, ec))
        return std::nullopt;
    const std::int64_t bytes = platform::fileSize(*path);
    return bytes < 0 ? std::nullopt : std::optional<std::int64_t>(bytes);
}

} // namespace ftpupdate
