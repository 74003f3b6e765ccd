/*
 * Holds connection parameters as ordered "key=value" texts, replaced by position and looked up by
 * key with ASCII letters compared without regard to case.
 */
#include "db/ParamList.h"

#include <stdexcept>

namespace db {

namespace {
bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII A–Z are folded, so "PORT" matches "port" but other bytes must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}
} // namespace

void ParamList::set(std::size_t index, std::string entry) {
    if (index >= entries_.size())
        throw std::out_of_range("parameter position " + std::to_string(index) +
                                " beyond the list of " + std::to_string(entries_.size()));
    entries_[index] = std::move(entry);
}

std::string ParamList::value(std::string_view key) const {
    for (const std::string& entry : entries_) {
        std::size_t equals = entry.find('=');
        // Entries without "=" are skipped. For "Port=33=06" the value is "33=06", split at the
        // first "=".
        if (equals != std::string::npos && sameKey(std::string_view(entry).substr(0, equals), key))
            return entry.substr(equals + 1);
    }
    return {};
}

} // namespace db
