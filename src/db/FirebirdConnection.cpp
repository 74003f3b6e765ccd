/*
 * Holds one attachment and at most one open transaction on it, and runs SQL text through
 * FirebirdStatement. open() gets the shared entry-point table and attaches. Each statement call
 * first makes sure a transaction is open and prepares the statement in it; COMMIT and ROLLBACK
 * statements then act on the connection's own transaction instead of being run. execute() turns a
 * prepared statement into a ResultSet or a row count and reads blobs in the same transaction, and
 * close() commits before it detaches.
 */
#include "db/FirebirdConnection.h"

#include "db/DbError.h"
#include "db/FirebirdApi.h"
#include "db/FirebirdStatement.h"
#include "db/FirebirdValueText.h"
#include "db/SqlQuote.h"

#include <exception>
#include <vector>

namespace db {

namespace {

// Makes the same error test as check(), for places that must act on an error without throwing at
// once.
bool failed(const ISC_STATUS* status) {
    return status[0] == 1 && status[1] != 0;
}

// Read committed, seeing the newest committed rows. A row or object that another program holds
// fails the statement after 10 seconds: long enough for a program to finish saving what it was
// saving, short enough that a program left open with its work uncommitted does not keep the user
// waiting a minute for a failure that waiting longer would not have spared.
constexpr char kLockTimeoutSeconds = 10;
// clang-format off
const char kTransactionParams[] = {
    isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait,
    isc_tpb_lock_timeout, 4, kLockTimeoutSeconds, 0, 0, 0};
// clang-format on

} // namespace

FirebirdConnection::FirebirdConnection(ParamList params) : params_(std::move(params)) {}

FirebirdConnection::~FirebirdConnection() {
    try {
        close();
    } catch (...) {
        // A destructor cannot report; close() explicitly to see the error.
    }
}

// api_ is set only when an attach succeeds and db_ is cleared by close(), so either one being
// empty means there is no attachment.
const FirebirdApi& FirebirdConnection::api() const {
    if (!api_ || !db_)
        throw DbError("the Firebird connection is not open");
    return *api_;
}

int FirebirdConnection::dialect() const {
    std::string text = params_.value("SQLDialect");
    if (text.empty())
        return 1;
    if (text == "1" || text == "2" || text == "3")
        return text[0] - '0';
    throw DbError("SQLDialect=" + text + " is not a SQL dialect (1, 2 or 3)");
}

void FirebirdConnection::open() {
    if (db_)
        return;
    // The dialect is checked before the library is loaded, so a bad SQLDialect fails without
    // touching the client.
    int sqlDialect = dialect();
    const FirebirdApi& loaded = FirebirdApi::load(clientLibrary_);

    // Each parameter is a tag, a one-byte length and then the text, which is why the limit is 255
    // characters: the user name "ann" goes as tag, 3, and then its three bytes.
    std::string dpb(1, char(isc_dpb_version1));
    auto addText = [&dpb](char tag, const std::string& text) {
        if (text.size() > 255)
            throw DbError("connection parameter longer than 255 characters");
        dpb += tag;
        dpb += char(text.size());
        dpb += text;
    };
    addText(isc_dpb_user_name, params_.value("User_Name"));
    addText(isc_dpb_password, params_.value("Password"));
    // The dialect goes as a four-byte little-endian number, so dialect 3 is written 3, 0, 0, 0.
    dpb += char(isc_dpb_sql_dialect);
    dpb += char(4);
    dpb += char(sqlDialect);
    dpb.append(3, '\0');

    std::string database = params_.value("Database");
    ISC_STATUS_ARRAY status;
    isc_db_handle handle = 0;
    loaded.isc_attach_database(status, 0, database.c_str(), &handle, static_cast<short>(dpb.size()),
                               dpb.data());
    loaded.check(status);
    // The connection counts as open only after the attach succeeds. A failed attach throws above
    // and leaves it closed.
    api_ = &loaded;
    db_ = handle;
    dialect_ = sqlDialect;
}

void FirebirdConnection::close() {
    if (!db_)
        return;
    // The commit's error is kept and thrown after the detach. The connection is then closed
    // whichever step fails, and the commit's error takes precedence over the detach's.
    std::exception_ptr failure;
    ISC_STATUS_ARRAY status;
    if (tr_) {
        api_->isc_commit_transaction(status, &tr_);
        if (failed(status)) {
            try {
                api_->check(status);
            } catch (...) {
                failure = std::current_exception();
            }
            api_->isc_rollback_transaction(status, &tr_);
        }
        tr_ = 0;
    }
    api_->isc_detach_database(status, &db_);
    // This is cleared before anything is thrown, so a failing detach still leaves the connection
    // closed and the destructor does not try again.
    db_ = 0;
    if (failure)
        std::rethrow_exception(failure);
    api_->check(status);
}

void FirebirdConnection::startTransaction() {
    if (tr_)
        return;
    ISC_STATUS_ARRAY status;
    // api() throws when the connection is not open, before anything is sent. The lines after it
    // use api_ directly because this check has already passed.
    api().isc_start_transaction(status, &tr_, 1, &db_,
                                static_cast<unsigned short>(sizeof kTransactionParams),
                                kTransactionParams);
    api_->check(status);
}

void FirebirdConnection::commit() {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status;
    api().isc_commit_transaction(status, &tr_);
    api_->check(status);
    // tr_ is cleared only after a successful commit, so a failed commit leaves the transaction
    // open for rollback() or close().
    tr_ = 0;
}

void FirebirdConnection::rollback() {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status;
    api().isc_rollback_transaction(status, &tr_);
    api_->check(status);
    tr_ = 0;
}

void FirebirdConnection::rollbackQuietly() {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status;
    api_->isc_rollback_transaction(status, &tr_);
    tr_ = 0; // a transaction that cannot be rolled back is gone with its connection
}

bool FirebirdConnection::endsTransaction(long statementType) {
    // COMMIT and ROLLBACK are prepared but not executed. They act through the API on tr_, so the
    // connection's record of its transaction stays accurate. When this returns true, the caller
    // skips execution.
    switch (statementType) {
    case isc_info_sql_stmt_commit:
        commit();
        return true;
    case isc_info_sql_stmt_rollback:
        rollback();
        return true;
    case isc_info_sql_stmt_start_trans:
        throw DbError("SET TRANSACTION is not supported: work starts a transaction by itself");
    default:
        return false;
    }
}

void FirebirdConnection::execute(const std::string& sql) {
    query(sql);
}

ResultSet FirebirdConnection::query(const std::string& sql) {
    const FirebirdApi& fb = api();
    // The transaction is opened before the statement is prepared, because the statement is
    // prepared inside it. A lone COMMIT therefore starts and then commits an empty transaction.
    startTransaction();
    FirebirdStatement statement(fb, &db_, &tr_, sql, dialect_);
    if (endsTransaction(statement.type()))
        return {};
    long long rowCount = 0;
    return execute(statement, true, rowCount);
}

FirebirdConnection::StatementOutcome
FirebirdConnection::runScriptStatement(const std::string& sql) {
    const FirebirdApi& fb = api();
    // This is read before startTransaction(), which makes tr_ nonzero in every case.
    const bool earlierWork = tr_ != 0;
    startTransaction();
    FirebirdStatement statement(fb, &db_, &tr_, sql, dialect_);
    StatementOutcome outcome{statement.type(), -1};
    if (endsTransaction(outcome.type))
        return outcome;
    long long rowCount = 0;
    if (outcome.type == isc_info_sql_stmt_ddl) {
        if (earlierWork) { // each commit waits for the disk
            commit();
            startTransaction();
        }
        // The definition's transaction is committed at once, or rolled back alone on failure, so
        // no transaction is left open either way.
        try {
            execute(statement, false, rowCount);
            commit();
        } catch (...) {
            rollbackQuietly();
            throw;
        }
        return outcome;
    }
    execute(statement, false, rowCount);
    // A query's count is its fetched rows, and a data change asks the engine for its count. Other
    // kinds keep -1.
    switch (outcome.type) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        outcome.rows = rowCount;
        break;
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
        outcome.rows = statement.changedRows();
        break;
    default:
        break;
    }
    return outcome;
}

ResultSet FirebirdConnection::execute(FirebirdStatement& statement, bool keepRows,
                                      long long& rowCount) {
    const FirebirdApi& fb = *api_;
    XSQLDA* output = statement.output();
    std::vector<std::string> columns;
    // Column names come from the aliases, so a column renamed with AS shows its new name.
    if (keepRows)
        for (int i = 0; i < output->sqld; ++i)
            columns.emplace_back(output->sqlvar[i].aliasname,
                                 std::size_t(output->sqlvar[i].aliasname_length));
    ResultSet result(std::move(columns));
    statement.bindOutput();

    auto takeRow = [&] {
        ++rowCount;
        if (!keepRows)
            return;
        ResultSet::Row row;
        for (int i = 0; i < output->sqld; ++i) {
            XSQLVAR& var = output->sqlvar[i];
            // bindOutput gave every column a null indicator, which is negative for NULL. `& ~1`
            // removes the nullable flag bit, so a nullable BLOB still matches SQL_BLOB.
            if (*var.sqlind < 0)
                row.emplace_back(std::nullopt);
            else if ((var.sqltype & ~1) == SQL_BLOB)
                row.emplace_back(readBlob(reinterpret_cast<ISC_QUAD*>(var.sqldata)));
            else
                row.emplace_back(firebirdValueText(var));
        }
        result.addRow(std::move(row));
    };

    ISC_STATUS_ARRAY status;
    bool cursor = statement.type() == isc_info_sql_stmt_select ||
                  statement.type() == isc_info_sql_stmt_select_for_upd;
    if (!cursor && statement.columnCount() > 0) {
        // EXECUTE PROCEDURE or INSERT ... RETURNING: a single row comes back directly.
        fb.isc_dsql_execute2(status, &tr_, statement.handle(), SQLDA_VERSION1, nullptr, output);
        fb.check(status);
        takeRow();
        return result;
    }
    fb.isc_dsql_execute(status, &tr_, statement.handle(), SQLDA_VERSION1, nullptr);
    fb.check(status);
    if (!cursor)
        return result;
    while (true) {
        // A fetch returns 100 when the cursor has no more rows. That result is not an error, so it
        // is tested before check().
        ISC_STATUS fetched = fb.isc_dsql_fetch(status, statement.handle(), SQLDA_VERSION1, output);
        if (fetched == 100)
            break;
        fb.check(status);
        takeRow();
    }
    return result;
}

std::string FirebirdConnection::readBlob(ISC_QUAD* id) {
    const FirebirdApi& fb = *api_;
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    fb.isc_open_blob2(status, &db_, &tr_, &blob, id, 0, nullptr);
    fb.check(status);
    std::string text;
    char segment[16384];
    while (true) {
        unsigned short length = 0;
        ISC_STATUS result = fb.isc_get_segment(status, &blob, &length, sizeof segment, segment);
        // isc_segment means the buffer held only part of a segment and more follows, and
        // isc_segstr_eof marks the end. Any other nonzero result is an error: the blob is closed
        // with a separate status array so that `status` still holds the error that check()
        // reports.
        if (result != 0 && result != isc_segment && result != isc_segstr_eof) {
            ISC_STATUS_ARRAY ignored;
            fb.isc_close_blob(ignored, &blob);
            fb.check(status);
        }
        text.append(segment, length);
        if (result == isc_segstr_eof)
            break;
    }
    fb.isc_close_blob(status, &blob);
    fb.check(status);
    return text;
}

void FirebirdConnection::createDatabase(const std::string& clientLibrary, const std::string& path,
                                        const std::string& user, const std::string& password,
                                        int pageSize, int dialect) {
    const FirebirdApi& fb = FirebirdApi::load(clientLibrary);
    // Path, user and password are written into the statement text, so each one goes through
    // sqlQuote.
    std::string sql = "CREATE DATABASE " + sqlQuote(path) + " USER " + sqlQuote(user) +
                      " PASSWORD " + sqlQuote(password) + " PAGE_SIZE " + std::to_string(pageSize);
    ISC_STATUS_ARRAY status;
    // The handles start empty; executing CREATE DATABASE fills in `db`, which is detached from at
    // once.
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    fb.isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(),
                                  static_cast<unsigned short>(dialect), nullptr);
    fb.check(status);
    fb.isc_detach_database(status, &db);
    fb.check(status);
}

} // namespace db
