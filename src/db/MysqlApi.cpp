/*
 * Binds each client entry point from a loaded library into a table, starts the client once per
 * table, and keeps one table per library handle with a use count, guarded by a mutex. load() opens
 * the library, reuses the table when its handle is already in the map, and counts the use.
 * release() lowers the count and, at zero, ends the client and erases the entry along with its
 * table. Each load() must be paired with one release() of the same table.
 */
#include "db/MysqlApi.h"

#include "db/DbError.h"
#include "platform/LibraryNames.h"

#include <map>
#include <memory>
#include <mutex>

namespace db {

// The headers compiled against must agree with the numbers every client uses.
static_assert(MysqlApi::kConnectTimeout == MYSQL_OPT_CONNECT_TIMEOUT);
static_assert(MysqlApi::kReadTimeout == MYSQL_OPT_READ_TIMEOUT);
static_assert(MysqlApi::kWriteTimeout == MYSQL_OPT_WRITE_TIMEOUT);

// Every bind comes before mysql_server_init, because that start-up call goes through its bound
// pointer.
MysqlApi::MysqlApi(DynamicLibrary lib) : library(std::move(lib)) {
    library.bind(mysql_server_init, "mysql_server_init");
    library.bind(mysql_server_end, "mysql_server_end");
    library.bind(mysql_init, "mysql_init");
    library.bind(mysql_options, "mysql_options");
    library.bind(mysql_real_connect, "mysql_real_connect");
    library.bind(mysql_close, "mysql_close");
    library.bind(mysql_real_query, "mysql_real_query");
    library.bind(mysql_store_result, "mysql_store_result");
    library.bind(mysql_free_result, "mysql_free_result");
    library.bind(mysql_field_count, "mysql_field_count");
    library.bind(mysql_num_fields, "mysql_num_fields");
    library.bind(mysql_fetch_field_direct, "mysql_fetch_field_direct");
    library.bind(mysql_fetch_row, "mysql_fetch_row");
    library.bind(mysql_fetch_lengths, "mysql_fetch_lengths");
    library.bind(mysql_affected_rows, "mysql_affected_rows");
    library.bind(mysql_error, "mysql_error");
    library.bind(mysql_errno, "mysql_errno");
    // mysql_init is not safe to race before the library's own start-up has run.
    if (mysql_server_init(0, nullptr, nullptr) != 0)
        throw DbError("client library " + library.name() + " failed to initialise");
}

namespace {
struct Loaded {
    std::unique_ptr<MysqlApi> api;
    int uses = 0;
};
// Held for the whole lookup and count change in both load() and release().
std::mutex loadedMutex;
// By library handle. Never destroyed, so no library is closed while the process exits.
auto& loaded = *new std::map<void*, Loaded>;
} // namespace

const MysqlApi& MysqlApi::load(const std::string& path) {
    DynamicLibrary lib(path, platform::kMysqlDefaultClient);
    std::lock_guard lock(loadedMutex);
    auto found = loaded.find(lib.handle());
    if (found == loaded.end()) {
        // The handle is read here, before `lib` is moved into the new table.
        void* handle = lib.handle();
        std::unique_ptr<MysqlApi> api(new MysqlApi(std::move(lib)));
        found = loaded.emplace(handle, Loaded{std::move(api), 0}).first;
    } // else `lib` drops its extra reference
    ++found->second.uses;
    return *found->second.api;
}

void MysqlApi::release(const MysqlApi& api) {
    std::lock_guard lock(loadedMutex);
    auto found = loaded.find(api.library.handle());
    // A table that is not in the map returns quietly. With uses at 2, one release leaves 1 and
    // returns, and the next reaches 0 and tears down.
    if (found == loaded.end() || --found->second.uses > 0)
        return;
    // Called through the table's own pointer before erase destroys the table.
    found->second.api->mysql_server_end();
    loaded.erase(found);
}

} // namespace db
