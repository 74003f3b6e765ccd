// Failure of the database layer: a client library that cannot be loaded, or an error reported by
// an engine. The message is the engine's own text.
#pragma once

#include <stdexcept>
#include <string>

namespace db {

class DbError : public std::runtime_error {
  public:
    explicit DbError(const std::string& message, long code = 0)
        : std::runtime_error(message), code_(code) {}

    // The engine's error number (Firebird status code, MySQL error number); 0 when none.
    long code() const { return code_; }

  private:
    long code_;
};

} // namespace db
