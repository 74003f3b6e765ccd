#include "platform/NameCase.h"
#include "platform/Platform.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool present(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Entry of `folder` whose name equals `name` without regard to case; when several do, the first
// in listing order, so that the answer does not depend on the directory's internal order.
std::optional<std::string> entryIgnoringCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    std::vector<std::string> hits;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalIgnoringCase(entry, name)) {
            hits.push_back(std::move(entry));
        }
    }
    if (hits.empty()) {
        return std::nullopt;
    }
    return *std::min_element(hits.begin(), hits.end(), lessIgnoringCase);
}

} // namespace

std::optional<std::string> findPath(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    if (present(path)) {
        return path;
    }
    // Windows-style text is common here (paths read from configuration files), so '\' separates
    // components as well as '/'.
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    fs::path found = text.front() == '/' ? fs::path("/") : fs::path();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string component = text.substr(start, end - start);
        start = end + 1;
        if (component.empty()) {
            continue;
        }
        const fs::path exact = found / component;
        if (component == "." || component == ".." || present(exact)) {
            found = exact;
            continue;
        }
        const std::optional<std::string> entry = entryIgnoringCase(found, component);
        if (!entry) {
            return std::nullopt;
        }
        found /= *entry;
    }
    if (found.empty() || !present(found)) {
        return std::nullopt;
    }
    return found.string();
}

bool exists(const std::string& path) {
    return findPath(path).has_value();
}

} // namespace platform
