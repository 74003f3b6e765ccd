// One entry of a remote folder listing: the line as the server sent it and what it says.
#pragma once

#include <cstdint>
#include <string>

namespace ftpupdate {

// Layout of the listing line: Unix "ls -l" or DOS/IIS.
enum class ListingStyle { Unix, Dos };

struct ListingEntry {
    std::string raw;     // the listing line, without its line end
    std::string name;    // file or folder name ("." and ".." included)
    double modified = 0; // local date-time as printed: days since 30/12/1899, time as fraction
    bool folder = false;
    // Bytes of a plain file as listed; -1 for folders, links and other kinds, and for a size
    // that cannot be read (a link lists the length of its target's name, not the file's).
    std::int64_t size = -1;
    ListingStyle style = ListingStyle::Unix;
};

} // namespace ftpupdate
