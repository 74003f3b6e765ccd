/*
 * Stores query rows of optional text under column names, checks each row's width as it is added,
 * and finds cells by column name with ASCII case folded.
 */
#include "db/ResultSet.h"

#include "db/DbError.h"

#include <stdexcept>

namespace db {

namespace {
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}
} // namespace

void ResultSet::addRow(Row row) {
    // Every stored row therefore has exactly one value per column, which cell() relies on when it
    // indexes a row.
    if (row.size() != columns_.size())
        throw std::logic_error("row of " + std::to_string(row.size()) + " values for " +
                               std::to_string(columns_.size()) + " columns");
    rows_.push_back(std::move(row));
}

std::optional<std::size_t> ResultSet::columnIndex(std::string_view column) const {
    // When names repeat, the first matching column wins.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (sameName(columns_[i], column))
            return i;
    return std::nullopt;
}

const ResultSet::Value& ResultSet::cell(std::size_t row, std::string_view column) const {
    std::optional<std::size_t> index = columnIndex(column);
    if (!index)
        throw DbError("column " + std::string(column) + " not found in the result");
    // The name is checked before the row, so a bad name throws DbError even when the row is also
    // out of range.
    return rows_.at(row)[*index];
}

const std::string& ResultSet::value(std::size_t row, std::string_view column) const {
    // A static empty string lets a null cell return a reference that outlives the call.
    static const std::string empty;
    const Value& v = cell(row, column);
    return v ? *v : empty;
}

bool ResultSet::isNull(std::size_t row, std::string_view column) const {
    return !cell(row, column).has_value();
}

} // namespace db
