// Rows of a query in the order the engine gave them, with every value as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

class ResultSet {
  public:
    using Value = std::optional<std::string>; // empty optional: SQL null
    using Row = std::vector<Value>;

    ResultSet() = default;
    explicit ResultSet(std::vector<std::string> columns) : columns_(std::move(columns)) {}

    const std::vector<std::string>& columns() const { return columns_; }
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // Takes a row with one value per column.
    void addRow(Row row);

    // Value of `column` (name compared without regard to letter case) in row `row`, empty text
    // for null. Throws DbError for an unknown column and std::out_of_range for a missing row.
    const std::string& value(std::size_t row, std::string_view column) const;
    bool isNull(std::size_t row, std::string_view column) const;

    // Position of `column`, or nothing when the result has no such column.
    std::optional<std::size_t> columnIndex(std::string_view column) const;

  private:
    const Value& cell(std::size_t row, std::string_view column) const;

    std::vector<std::string> columns_;
    std::vector<Row> rows_;
};

} // namespace db
