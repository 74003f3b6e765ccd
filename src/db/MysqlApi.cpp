#include "db/MysqlApi.h"

#include "db/DbError.h"

#include <map>
#include <memory>
#include <mutex>

namespace db {

MysqlApi::MysqlApi(DynamicLibrary lib) : library(std::move(lib)) {
    library.bind(mysql_server_init, "mysql_server_init");
    library.bind(mysql_init, "mysql_init");
    library.bind(mysql_options, "mysql_options");
    library.bind(mysql_real_connect, "mysql_real_connect");
    library.bind(mysql_close, "mysql_close");
    library.bind(mysql_real_query, "mysql_real_query");
    library.bind(mysql_store_result, "mysql_store_result");
    library.bind(mysql_free_result, "mysql_free_result");
    library.bind(mysql_field_count, "mysql_field_count");
    library.bind(mysql_num_fields, "mysql_num_fields");
    library.bind(mysql_fetch_fields, "mysql_fetch_fields");
    library.bind(mysql_fetch_row, "mysql_fetch_row");
    library.bind(mysql_fetch_lengths, "mysql_fetch_lengths");
    library.bind(mysql_affected_rows, "mysql_affected_rows");
    library.bind(mysql_error, "mysql_error");
    library.bind(mysql_errno, "mysql_errno");
    // mysql_init is not safe to race before the library's own start-up has run.
    if (mysql_server_init(0, nullptr, nullptr) != 0)
        throw DbError("client library " + library.name() + " failed to initialise");
}

const MysqlApi& MysqlApi::load(const std::string& path) {
    static std::mutex mutex;
    // By dlopen handle; never destroyed, so no library is closed while the process exits.
    static auto& loaded = *new std::map<void*, std::unique_ptr<MysqlApi>>;
    DynamicLibrary lib(path, "libmariadb.so.3");
    std::lock_guard lock(mutex);
    auto found = loaded.find(lib.handle());
    if (found != loaded.end())
        return *found->second; // `lib` drops its extra reference
    void* handle = lib.handle();
    std::unique_ptr<MysqlApi> api(new MysqlApi(std::move(lib)));
    return *loaded.emplace(handle, std::move(api)).first->second;
}

} // namespace db
