#include "db/FirebirdStatement.h"

#include "db/DbError.h"
#include "db/FirebirdApi.h"

#include <algorithm>
#include <new>

namespace db {

namespace {
// Little-endian integer of `length` bytes, as the info calls deliver them.
long infoInteger(const char* data, int length) {
    unsigned long value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    return static_cast<long>(value);
}
} // namespace

FirebirdStatement::Sqlda FirebirdStatement::newSqlda(int columns) {
    columns = std::max(columns, 1);
    void* memory = std::calloc(1, XSQLDA_LENGTH(columns));
    if (!memory)
        throw std::bad_alloc();
    Sqlda sqlda(static_cast<XSQLDA*>(memory));
    sqlda->version = SQLDA_VERSION1;
    sqlda->sqln = static_cast<ISC_SHORT>(columns);
    return sqlda;
}

FirebirdStatement::FirebirdStatement(const FirebirdApi& api, isc_db_handle* db, isc_tr_handle* tr,
                                     const std::string& sql, int dialect)
    : api_(api), output_(newSqlda(0)) {
    ISC_STATUS_ARRAY status;
    api_.isc_dsql_allocate_statement(status, db, &handle_);
    api_.check(status);
    try {
        prepare(tr, sql, dialect);
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        api_.isc_dsql_free_statement(status, &handle_, DSQL_drop);
        throw;
    }
}

FirebirdStatement::~FirebirdStatement() {
    ISC_STATUS_ARRAY status;
    api_.isc_dsql_free_statement(status, &handle_, DSQL_drop);
}

void FirebirdStatement::prepare(isc_tr_handle* tr, const std::string& sql, int dialect) {
    // Asks for the statement's kind alone: the plain isc_dsql_prepare also has the engine describe
    // the statement, which costs more than preparing a short INSERT.
    const char item = isc_info_sql_stmt_type;
    char info[16] = {};
    // The engine reads a statement only up to a NUL it holds, whatever length it is given, and
    // would run what comes before it (DELETE FROM T<NUL> WHERE ... deletes every row): such a
    // statement is refused whole.
    if (const std::size_t nul = sql.find('\0'); nul != std::string::npos)
        throw DbError("Statement holds a NUL byte (character 0) at position " +
                      std::to_string(nul + 1) + "; it is refused, since the engine would read " +
                      "only the text before it");
    // The length argument holds 16 bits; a longer text goes as a C string.
    const bool fits = sql.size() <= 0xFFFF;
    ISC_STATUS_ARRAY status;
    api_.isc_dsql_prepare_m(status, tr, &handle_,
                            static_cast<unsigned short>(fits ? sql.size() : 0), sql.c_str(),
                            static_cast<unsigned short>(dialect), 1, &item, sizeof info, info);
    api_.check(status);
    type_ = info[0] == isc_info_sql_stmt_type
                ? infoInteger(info + 3, std::min(static_cast<int>(infoInteger(info + 1, 2)), 4))
                : 0;
    // Only these kinds give rows back (an INSERT ... RETURNING counts as a procedure call). A
    // description costs as much as the plain prepare's, so the others go without.
    if (type_ != isc_info_sql_stmt_select && type_ != isc_info_sql_stmt_select_for_upd &&
        type_ != isc_info_sql_stmt_exec_procedure)
        return;
    output_ = newSqlda(20);
    api_.isc_dsql_describe(status, &handle_, SQLDA_VERSION1, output_.get());
    api_.check(status);
    if (output_->sqld > output_->sqln) {
        output_ = newSqlda(output_->sqld);
        api_.isc_dsql_describe(status, &handle_, SQLDA_VERSION1, output_.get());
        api_.check(status);
    }
}

long long FirebirdStatement::changedRows() {
    const char item = isc_info_sql_records;
    char info[64] = {};
    ISC_STATUS_ARRAY status;
    api_.isc_dsql_sql_info(status, &handle_, 1, &item, sizeof info, info);
    api_.check(status);
    if (info[0] != isc_info_sql_records)
        return -1;
    char wanted = type_ == isc_info_sql_stmt_insert   ? isc_info_req_insert_count
                  : type_ == isc_info_sql_stmt_update ? isc_info_req_update_count
                  : type_ == isc_info_sql_stmt_delete ? isc_info_req_delete_count
                                                      : isc_info_req_select_count;
    // Counts follow as items: code, 2-byte length, value.
    const int end = 3 + static_cast<int>(infoInteger(info + 1, 2));
    for (int i = 3; i + 3 <= end && i + 3 <= int(sizeof info) && info[i] != isc_info_end;) {
        const int length = static_cast<int>(infoInteger(info + i + 1, 2));
        if (i + 3 + length > int(sizeof info))
            break;
        if (info[i] == wanted)
            return infoInteger(info + i + 3, std::min(length, 4));
        i += 3 + length;
    }
    return 0;
}

void FirebirdStatement::bindOutput() {
    indicators_.assign(std::size_t(output_->sqld), 0);
    buffers_.clear();
    for (int i = 0; i < output_->sqld; ++i) {
        XSQLVAR& var = output_->sqlvar[i];
        std::size_t size = std::size_t(var.sqllen);
        if ((var.sqltype & ~1) == SQL_VARYING)
            size += sizeof(short);
        buffers_.emplace_back(std::max<std::size_t>(size, 1));
        var.sqldata = buffers_.back().data();
        var.sqlind = &indicators_[std::size_t(i)];
        var.sqltype |= 1; // every column gets a null indicator
    }
}

} // namespace db
