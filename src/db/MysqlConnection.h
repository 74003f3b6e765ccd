// A connection to a MySQL/MariaDB server through a client library loaded at run time.
// Parameters: "Server=" (host or address; use 127.0.0.1 for the local machine over TCP),
// "Port=" (3306 when absent), "Database=", "User_Name=", "Password=". Statements commit as they
// run. Backslashes in string literals are plain characters on this connection, so doubling the
// single quotes (sqlQuote) is all a spliced value needs.
#pragma once

#include "db/ParamList.h"
#include "db/ResultSet.h"

#include <cstdint>
#include <string>

struct st_mysql;

namespace db {

struct MysqlApi;

class MysqlConnection {
  public:
    explicit MysqlConnection(ParamList params = {});
    ~MysqlConnection();
    MysqlConnection(const MysqlConnection&) = delete;
    MysqlConnection& operator=(const MysqlConnection&) = delete;

    ParamList& params() { return params_; }
    const ParamList& params() const { return params_; }

    // Client library file used by the next open(); empty: the system's default client.
    void setClientLibrary(std::string path) { clientLibrary_ = std::move(path); }
    const std::string& clientLibrary() const { return clientLibrary_; }

    // A statement whose reply stops coming for this long fails (a line that died without a
    // word would otherwise hold the program for good). Taken by the next open().
    void setReplyTimeoutSeconds(unsigned int seconds) { replyTimeoutSeconds_ = seconds; }

    // Loads the client library and logs in (giving up after 15 s). Throws DbError.
    void open();
    void close();
    bool isOpen() const { return mysql_ != nullptr; }

    // Runs a statement; returns the number of rows it changed.
    std::uint64_t execute(const std::string& sql);
    ResultSet query(const std::string& sql);

  private:
    const MysqlApi& api() const;
    [[noreturn]] void fail() const;
    void run(const std::string& sql);

    ParamList params_;
    std::string clientLibrary_;
    const MysqlApi* api_ = nullptr;
    st_mysql* mysql_ = nullptr;
    unsigned int replyTimeoutSeconds_ = 120;
};

} // namespace db
