// Ordered connection parameters, each entry "key=value". Callers replace entries by position, so
// the order of the entries is part of a connection's definition.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class ParamList {
  public:
    ParamList() = default;
    ParamList(std::initializer_list<std::string> entries) : entries_(entries) {}

    std::size_t size() const { return entries_.size(); }
    const std::vector<std::string>& entries() const { return entries_; }
    const std::string& at(std::size_t index) const { return entries_.at(index); }

    // Replaces the entry at `index`; throws std::out_of_range when there is no such entry.
    void set(std::size_t index, std::string entry);
    void append(std::string entry) { entries_.push_back(std::move(entry)); }

    // Text after the first "=" of the first entry whose key matches `key` without regard to
    // letter case; empty when no entry has that key.
    std::string value(std::string_view key) const;

  private:
    std::vector<std::string> entries_;
};

} // namespace db
