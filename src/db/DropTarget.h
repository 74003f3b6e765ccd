// The object a DROP statement names, and the question to the system tables whether it exists.
// Firebird 2.5 reports a DROP of a missing procedure, trigger, generator, index, domain,
// exception, function or role only as "unsuccessful metadata update" with a free text: whether
// the object is there is then asked of the database itself.
#pragma once

#include <optional>
#include <string>

namespace db {

struct DropTarget {
    std::string kind; // the object's kind as the statement names it: "PROCEDURE", "INDEX" ...
    std::string name; // as the engine stores it: upper-cased unless written in double quotes
    // A query whose single column N counts the objects of this kind and name.
    std::string existenceQuery;
};

// What `statement` (a statement's text, without terminator) drops; nothing when it is no DROP or
// names a kind of object the system tables cannot be asked about (DROP USER, DROP DATABASE ...).
std::optional<DropTarget> dropTarget(const std::string& statement);

} // namespace db
