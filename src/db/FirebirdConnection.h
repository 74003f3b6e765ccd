// A connection to a Firebird database through the legacy ISC API of a client library loaded at
// run time. Parameters: "Database=" (file path or server:path), "User_Name=", "Password=",
// "SQLDialect=" (1 when absent). Work runs in one transaction that starts by itself on first use
// and ends only by commit() or rollback(); closing the connection commits it.
#pragma once

#include "db/ParamList.h"
#include "db/ResultSet.h"

#include <ibase.h>
#include <string>

namespace db {

struct FirebirdApi;
class FirebirdStatement;

class FirebirdConnection {
  public:
    explicit FirebirdConnection(ParamList params = {});
    ~FirebirdConnection(); // closes, committing open work; errors are dropped here
    FirebirdConnection(const FirebirdConnection&) = delete;
    FirebirdConnection& operator=(const FirebirdConnection&) = delete;

    ParamList& params() { return params_; }
    const ParamList& params() const { return params_; }

    // Client library file used by the next open(); empty: the system's default client.
    void setClientLibrary(std::string path) { clientLibrary_ = std::move(path); }
    const std::string& clientLibrary() const { return clientLibrary_; }

    // Loads the client library and attaches to the database. Throws DbError.
    void open();
    // Commits open work and detaches. The connection is closed afterwards even when the commit
    // fails (the work is then rolled back and the commit's error thrown).
    void close();
    bool isOpen() const { return db_ != 0; }

    // Runs one statement. COMMIT and ROLLBACK statements end the connection's transaction.
    void execute(const std::string& sql);
    // Runs a query (or a statement that returns one row, such as EXECUTE PROCEDURE) and returns
    // its rows.
    ResultSet query(const std::string& sql);

    // What runScriptStatement() did: the statement's kind (one of the isc_info_sql_stmt_*
    // values) and the rows it read or changed (-1 when it neither reads nor changes rows).
    struct StatementOutcome {
        long type = 0;
        long long rows = -1;
    };
    // Runs one statement of a script. Rows of a query are counted, not kept. A data-definition
    // statement runs in a transaction of its own that is committed at once (the engine cannot use
    // a definition in the transaction that made it): work before it is committed first, and a
    // definition that fails, also when its commit fails, is rolled back alone.
    StatementOutcome runScriptStatement(const std::string& sql);

    bool inTransaction() const { return tr_ != 0; }
    void commit();   // no-op without open work
    void rollback(); // no-op without open work

    // Creates a database file (SQL dialect 1 unless told otherwise) and detaches from it.
    static void createDatabase(const std::string& clientLibrary, const std::string& path,
                               const std::string& user, const std::string& password,
                               int pageSize = 4096, int dialect = 1);

  private:
    const FirebirdApi& api() const;
    int dialect() const;
    void startTransaction();
    bool endsTransaction(long statementType);
    void rollbackQuietly();
    // Executes a prepared statement; the rows of a query are kept only when `keepRows` is true,
    // and counted in `rowCount` either way.
    ResultSet execute(FirebirdStatement& statement, bool keepRows, long long& rowCount);
    std::string readBlob(ISC_QUAD* id);

    ParamList params_;
    std::string clientLibrary_;
    const FirebirdApi* api_ = nullptr;
    isc_db_handle db_ = 0;
    isc_tr_handle tr_ = 0;
    int dialect_ = 1;
};

} // namespace db
