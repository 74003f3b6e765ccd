// A prepared Firebird statement with buffers for its output columns; dropped when it goes.
#pragma once

#include <cstdlib>
#include <ibase.h>
#include <memory>
#include <string>
#include <vector>

namespace db {

struct FirebirdApi;

class FirebirdStatement {
  public:
    // Prepares `sql` in `dialect` within transaction `tr`. Throws DbError.
    FirebirdStatement(const FirebirdApi& api, isc_db_handle* db, isc_tr_handle* tr,
                      const std::string& sql, int dialect);
    ~FirebirdStatement();
    FirebirdStatement(const FirebirdStatement&) = delete;
    FirebirdStatement& operator=(const FirebirdStatement&) = delete;

    isc_stmt_handle* handle() { return &handle_; }
    // Kind of statement, one of the isc_info_sql_stmt_* values.
    long type() const { return type_; }
    XSQLDA* output() { return output_.get(); }
    int columnCount() const { return output_->sqld; }

    // Rows the last execution inserted, updated or deleted, by the statement's kind.
    long long changedRows();

    // Gives every output column a buffer and a null indicator, ready for fetching.
    void bindOutput();

  private:
    struct SqldaFree {
        void operator()(XSQLDA* sqlda) const { std::free(sqlda); }
    };
    using Sqlda = std::unique_ptr<XSQLDA, SqldaFree>;
    static Sqlda newSqlda(int columns);
    void prepare(isc_tr_handle* tr, const std::string& sql, int dialect);

    const FirebirdApi& api_;
    isc_stmt_handle handle_ = 0;
    Sqlda output_;
    long type_ = 0;
    std::vector<short> indicators_;
    std::vector<std::vector<char>> buffers_;
};

} // namespace db
