// Values spliced into SQL text. Doubling the single quotes keeps a value inside its literal on
// both engines (the MySQL connection turns backslash escapes off for the same reason).
#pragma once

#include <string>
#include <string_view>

namespace db {

// `text` with every single quote doubled, for use between single quotes.
std::string sqlEscape(std::string_view text);

// `text` as a single-quoted SQL string literal.
std::string sqlQuote(std::string_view text);

} // namespace db
