// The one way the layers below the windows report a failure to their caller: an exception of
// this class or of one derived from it, whose text is the Portuguese message the user is shown.
// Subsystems derive their own (DbError, FtpError...) where a caller tells them apart.
#pragma once

#include <stdexcept>

namespace util {

class Failure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace util
