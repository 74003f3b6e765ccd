// Reads the lines of a LIST reply (Unix "ls -l" or DOS/IIS layout) into listing entries.
#pragma once

#include "ftpupdate/ListingEntry.h"

#include <string>
#include <vector>

namespace ftpupdate {

// The entries of a listing, in the order of their lines. Lines that are no entry ("total 12",
// blank or unreadable lines) are left out. Times are local, as printed; a Unix line that shows
// a time of day instead of a year is dated in the year of `now` unless that lies more than two
// days ahead of `now`, then in the year before.
std::vector<ListingEntry> parseListing(const std::vector<std::string>& rawLines, double now);

// One line; false when it is no entry.
bool parseListingLine(const std::string& line, double now, ListingEntry& entry);

} // namespace ftpupdate
