// Text of one Firebird column value as fetched into an XSQLVAR (blobs excepted: they are read
// through the connection).
#pragma once

#include <ibase.h>
#include <string>

namespace db {

// Text of the non-null value held by `var`. Dates read "yyyy-mm-dd", times "hh:mm:ss" with the
// fraction of a second when it is not zero, fixed-length text without its padding blanks.
// Throws DbError for a type without a text form.
std::string firebirdValueText(const XSQLVAR& var);

} // namespace db
