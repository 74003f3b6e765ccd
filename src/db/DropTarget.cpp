/*
 * Reads the first four words of a statement, skipping comments, and when they form a DROP of a
 * kind listed in kCatalogs, builds a COUNT query on that kind's system table. Plain words are
 * upper-cased and quoted names kept as written, so the name is compared in the form the header
 * says the engine stores it.
 */
#include "db/DropTarget.h"

#include "db/SqlQuote.h"

#include <array>
#include <string_view>
#include <vector>

namespace db {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Letters, digits, underscore and dollar: a name like RDB$RELATIONS reads as one word.
bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

// Only ASCII letters change; other bytes are kept as they are.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The first `count` words of a statement, comments skipped: plain words upper-cased, a
// double-quoted name as written (its doubled quotes made single). Stops at anything else.
std::vector<std::string> leadingNames(const std::string& s, std::size_t count) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (words.size() < count && i < s.size()) {
        if (isBlank(s[i])) {
            ++i;
        } else if (s.compare(i, 2, "--") == 0) {
            std::size_t end = s.find('\n', i);
            i = end == std::string::npos ? s.size() : end + 1;
        } else if (s.compare(i, 2, "/*") == 0) {
            std::size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
        } else if (s[i] == '"') {
            std::string name;
            std::size_t j = i + 1;
            while (true) {
                if (j >= s.size())
                    return words; // unclosed: not a name
                if (s[j] == '"') {
                    // A doubled quote inside a quoted name gives one quote: "a""b" reads as a"b.
                    if (j + 1 < s.size() && s[j + 1] == '"') {
                        name += '"';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s[j++];
            }
            words.push_back(name);
            // Moves past the closing quote.
            i = j + 1;
        } else if (isNameChar(s[i])) {
            std::size_t start = i;
            while (i < s.size() && isNameChar(s[i]))
                ++i;
            words.push_back(upper(s.substr(start, i - start)));
        } else {
            // Any other character ends the reading, so "DROP TABLE T;" gives the three words DROP,
            // TABLE and T.
            break;
        }
    }
    return words;
}

// Each kind of object a DROP can name that the system tables list by name (every engine from
// 2.5 on has these tables and columns).
struct Catalog {
    std::string_view kind;
    std::string_view table;
    std::string_view nameColumn;
};
// TABLE and VIEW share RDB$RELATIONS, and GENERATOR and SEQUENCE share RDB$GENERATORS; FILTER
// names are found in RDB$FUNCTION_NAME.
constexpr std::array<Catalog, 13> kCatalogs{{
    {"TABLE", "RDB$RELATIONS", "RDB$RELATION_NAME"},
    {"VIEW", "RDB$RELATIONS", "RDB$RELATION_NAME"},
    {"PROCEDURE", "RDB$PROCEDURES", "RDB$PROCEDURE_NAME"},
    {"TRIGGER", "RDB$TRIGGERS", "RDB$TRIGGER_NAME"},
    {"GENERATOR", "RDB$GENERATORS", "RDB$GENERATOR_NAME"},
    {"SEQUENCE", "RDB$GENERATORS", "RDB$GENERATOR_NAME"},
    {"INDEX", "RDB$INDICES", "RDB$INDEX_NAME"},
    {"DOMAIN", "RDB$FIELDS", "RDB$FIELD_NAME"},
    {"EXCEPTION", "RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME"},
    {"FUNCTION", "RDB$FUNCTIONS", "RDB$FUNCTION_NAME"},
    {"ROLE", "RDB$ROLES", "RDB$ROLE_NAME"},
    {"FILTER", "RDB$FILTERS", "RDB$FUNCTION_NAME"},
    {"COLLATION", "RDB$COLLATIONS", "RDB$COLLATION_NAME"},
}};

} // namespace

std::optional<DropTarget> dropTarget(const std::string& statement) {
    // Four words are enough for the longest form, DROP EXTERNAL FUNCTION and its name.
    std::vector<std::string> words = leadingNames(statement, 4);
    // At least three words are needed: "DROP TABLE" without a name gives nothing.
    if (words.size() < 3 || words[0] != "DROP")
        return std::nullopt;
    std::size_t kindAt = 1;
    // DROP EXTERNAL FUNCTION names a function as DROP FUNCTION does.
    if (words[1] == "EXTERNAL") {
        if (words.size() < 4 || words[2] != "FUNCTION")
            return std::nullopt;
        // The check above ensures there are four words, so the name at kindAt + 1 exists; in the
        // plain form, three words ensure the same.
        kindAt = 2;
    }
    const std::string& kind = words[kindAt];
    const std::string& name = words[kindAt + 1];
    for (const Catalog& catalog : kCatalogs) {
        if (catalog.kind != kind)
            continue;
        // For example, "drop procedure p" gives a query on RDB$PROCEDURES with RDB$PROCEDURE_NAME
        // compared to sqlQuote("P"). An EXTERNAL FUNCTION is reported with the kind "FUNCTION".
        std::string query = "SELECT COUNT(*) AS N FROM " + std::string(catalog.table) + " WHERE " +
                            std::string(catalog.nameColumn) + " = " + sqlQuote(name);
        return DropTarget{kind, name, std::move(query)};
    }
    // Kinds not in the table, such as USER or DATABASE, give nothing.
    return std::nullopt;
}

} // namespace db
