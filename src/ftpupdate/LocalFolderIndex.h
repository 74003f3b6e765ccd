// The names of one local folder, read once, so that comparing a whole remote listing with it
// does not read the folder again for every file that is missing or differs in letter case.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace ftpupdate {

class LocalFolderIndex {
  public:
    LocalFolderIndex() = default;
    explicit LocalFolderIndex(const std::string& folder);

    // Last-modification time (local) of `name` in the folder: the name as written when it
    // exists now (a file fetched since the folder was read included), else the entry that
    // equals it without regard to letter case as the folder was read; empty when there is none.
    std::optional<double> modifiedTime(const std::string& name) const;
    // Size in bytes of the same file; empty when there is none.
    std::optional<std::int64_t> size(const std::string& name) const;

  private:
    std::optional<std::string> pathOf(const std::string& name) const;

    std::string folder_ = ".";
    std::map<std::string, std::string> byUpperName_; // upper-cased name → name on disk
};

} // namespace ftpupdate
