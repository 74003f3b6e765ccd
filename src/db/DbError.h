// Failure of the database layer: a client library that cannot be loaded, or an error reported by
// an engine. The message is the engine's own text.
#pragma once

#include "util/Failure.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace db {

class DbError : public util::Failure {
  public:
    explicit DbError(const std::string& message, long code = 0)
        : util::Failure(message), code_(code) {}
    // An engine error with each message line and every error code of its status, outermost first.
    DbError(std::vector<std::string> lines, std::vector<long> codes)
        : util::Failure(joined(lines, "\n")), code_(codes.empty() ? 0 : codes.front()),
          lines_(std::move(lines)), codes_(std::move(codes)) {}

    // The engine's error number (Firebird status code, MySQL error number); 0 when none.
    long code() const { return code_; }

    // The engine's message lines, the error first and then each nested one (empty when the
    // error did not come from an engine's status).
    const std::vector<std::string>& lines() const { return lines_; }
    // Every error code of the engine's status, outermost first.
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const {
        return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
    }

    // The first message, and the whole text with its lines separated by `separator`.
    std::string firstLine() const { return lines_.empty() ? what() : lines_.front(); }
    std::string fullText(const std::string& separator) const {
        return lines_.empty() ? what() : joined(lines_, separator);
    }

  private:
    static std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
        std::string text;
        for (const std::string& line : lines) {
            if (!text.empty())
                text += separator;
            text += line;
        }
        return text;
    }

    long code_;
    std::vector<std::string> lines_;
    std::vector<long> codes_;
};

// A statement met a row or object that another connection holds (a lock conflict, a deadlock, an
// update conflict or a lock wait that timed out): the statement itself may be sound.
class LockConflict : public DbError {
  public:
    explicit LockConflict(const DbError& error) : DbError(error) {}
};

} // namespace db
