// One entry of a remote folder's listing as the run judged it, once, when the folder was listed:
// what it carries on to the fetch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace update {

struct RemoteEntry {
    int node = 0;                     // its node in the folder's tree
    std::string listedName;           // the name as the listing parser read it
    std::string name;                 // the name it is fetched by
    bool outOfDate = false;           // the local file differs from the listed time: fetch it
    double remoteTime = 0;            // the listed time as compared, which dates the fetched file
    std::optional<std::int64_t> size; // the server's size of it, once known
};

} // namespace update
