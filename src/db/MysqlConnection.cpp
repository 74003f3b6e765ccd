#include "db/MysqlConnection.h"

#include "db/DbError.h"
#include "db/MysqlApi.h"

#include <charconv>
#include <memory>
#include <utility>

namespace db {

namespace {
unsigned int portNumber(const std::string& text) {
    if (text.empty())
        return 0; // the client's default, 3306
    unsigned int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port > 65535)
        throw DbError("Port=" + text + " is not a port number");
    return port;
}
} // namespace

MysqlConnection::MysqlConnection(ParamList params) : params_(std::move(params)) {}

MysqlConnection::~MysqlConnection() {
    close();
}

const MysqlApi& MysqlConnection::api() const {
    if (!api_ || !mysql_)
        throw DbError("the MySQL connection is not open");
    return *api_;
}

void MysqlConnection::fail() const {
    throw DbError(api_->mysql_error(mysql_), static_cast<long>(api_->mysql_errno(mysql_)));
}

void MysqlConnection::open() {
    if (mysql_)
        return;
    unsigned int port = portNumber(params_.value("Port"));
    const MysqlApi& my = MysqlApi::load(clientLibrary_);
    MYSQL* handle = my.mysql_init(nullptr);
    if (!handle) {
        MysqlApi::release(my);
        throw DbError("out of memory for a MySQL connection");
    }
    unsigned int timeout = 15;
    my.mysql_options(handle, MysqlApi::kConnectTimeout, &timeout);
    my.mysql_options(handle, MysqlApi::kReadTimeout, &replyTimeoutSeconds_);
    my.mysql_options(handle, MysqlApi::kWriteTimeout, &replyTimeoutSeconds_);

    std::string host = params_.value("Server");
    std::string user = params_.value("User_Name");
    std::string password = params_.value("Password");
    std::string database = params_.value("Database");
    if (!my.mysql_real_connect(handle, host.c_str(), user.c_str(), password.c_str(),
                               database.empty() ? nullptr : database.c_str(), port, nullptr, 0)) {
        DbError error(my.mysql_error(handle), static_cast<long>(my.mysql_errno(handle)));
        my.mysql_close(handle);
        MysqlApi::release(my);
        throw error;
    }
    api_ = &my;
    mysql_ = handle;
    try {
        // A backslash would otherwise escape the closing quote of a spliced value.
        run("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')");
    } catch (...) {
        close();
        throw;
    }
}

void MysqlConnection::close() {
    if (!mysql_)
        return;
    api_->mysql_close(mysql_);
    mysql_ = nullptr;
    // The last connection on a library unloads it, so the private copy can be deleted at exit.
    MysqlApi::release(*std::exchange(api_, nullptr));
}

void MysqlConnection::run(const std::string& sql) {
    if (api().mysql_real_query(mysql_, sql.data(), static_cast<unsigned long>(sql.size())) != 0)
        fail();
}

std::uint64_t MysqlConnection::execute(const std::string& sql) {
    run(sql);
    MYSQL_RES* rows = api_->mysql_store_result(mysql_);
    if (rows) {
        api_->mysql_free_result(rows); // a query run as a statement: its rows are not wanted
        return 0;
    }
    if (api_->mysql_field_count(mysql_) != 0)
        fail();
    return api_->mysql_affected_rows(mysql_);
}

ResultSet MysqlConnection::query(const std::string& sql) {
    run(sql);
    std::unique_ptr<MYSQL_RES, decltype(api_->mysql_free_result)> rows(
        api_->mysql_store_result(mysql_), api_->mysql_free_result);
    if (!rows) {
        if (api_->mysql_field_count(mysql_) != 0)
            fail();
        return {}; // a statement without rows
    }
    unsigned int count = api_->mysql_num_fields(rows.get());
    // One field at a time through the client: indexing its MYSQL_FIELD array with our headers'
    // struct size would shift every name after the first with another client. The name is the
    // first member in every client's struct; its length member is not.
    std::vector<std::string> columns;
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD* field = api_->mysql_fetch_field_direct(rows.get(), i);
        columns.emplace_back(field && field->name ? field->name : "");
    }
    ResultSet result(std::move(columns));
    while (MYSQL_ROW values = api_->mysql_fetch_row(rows.get())) {
        unsigned long* lengths = api_->mysql_fetch_lengths(rows.get());
        ResultSet::Row row;
        for (unsigned int i = 0; i < count; ++i) {
            if (values[i])
                row.emplace_back(std::string(values[i], lengths[i]));
            else
                row.emplace_back(std::nullopt);
        }
        result.addRow(std::move(row));
    }
    return result;
}

} // namespace db
