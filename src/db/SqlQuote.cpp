/*
 * Builds SQL string literals by doubling each single quote, so it's becomes 'it''s' once quoted.
 */
#include "db/SqlQuote.h"

namespace db {

std::string sqlEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

std::string sqlQuote(std::string_view text) {
    return "'" + sqlEscape(text) + "'";
}

} // namespace db
