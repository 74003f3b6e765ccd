/*
 * Loads a Firebird client library once per loaded module, keeps a table of its entry points, and
 * turns an ISC status vector into a DbError. load() opens the library before taking the lock and
 * looks the table up by the loader's handle, so two paths that reach the same module share one
 * table. check() reads the status vector twice: once for the error codes, and once through
 * fb_interpret for the message text.
 */
#include "db/FirebirdApi.h"

#include "db/DbError.h"
#include "platform/LibraryNames.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace db {

// Each bind throws when its symbol is missing, so no table is kept with an unbound entry point;
// the library moved in goes with the half-built object.
FirebirdApi::FirebirdApi(DynamicLibrary lib) : library(std::move(lib)) {
    library.bind(isc_attach_database, "isc_attach_database");
    library.bind(isc_detach_database, "isc_detach_database");
    library.bind(isc_start_transaction, "isc_start_transaction");
    library.bind(isc_commit_transaction, "isc_commit_transaction");
    library.bind(isc_rollback_transaction, "isc_rollback_transaction");
    library.bind(isc_dsql_allocate_statement, "isc_dsql_allocate_statement");
    library.bind(isc_dsql_prepare, "isc_dsql_prepare");
    library.bind(isc_dsql_prepare_m, "isc_dsql_prepare_m");
    library.bind(isc_dsql_describe, "isc_dsql_describe");
    library.bind(isc_dsql_sql_info, "isc_dsql_sql_info");
    library.bind(isc_dsql_execute, "isc_dsql_execute");
    library.bind(isc_dsql_execute2, "isc_dsql_execute2");
    library.bind(isc_dsql_execute_immediate, "isc_dsql_execute_immediate");
    library.bind(isc_dsql_fetch, "isc_dsql_fetch");
    library.bind(isc_dsql_free_statement, "isc_dsql_free_statement");
    library.bind(isc_open_blob2, "isc_open_blob2");
    library.bind(isc_get_segment, "isc_get_segment");
    library.bind(isc_close_blob, "isc_close_blob");
    library.bind(fb_interpret, "fb_interpret");
}

const FirebirdApi& FirebirdApi::load(const std::string& path) {
    static std::mutex mutex;
    // By dlopen handle; never destroyed, so no library is closed while the process exits.
    static auto& loaded = *new std::map<void*, std::unique_ptr<FirebirdApi>>;
    DynamicLibrary lib(path, platform::kFirebirdDefaultClient);
    std::lock_guard lock(mutex);
    auto found = loaded.find(lib.handle());
    if (found != loaded.end())
        return *found->second; // `lib` drops its extra reference
    // The handle is read here because `lib` is moved into the new table on the next line.
    void* handle = lib.handle();
    std::unique_ptr<FirebirdApi> api(new FirebirdApi(std::move(lib)));
    return *loaded.emplace(handle, std::move(api)).first->second;
}

void FirebirdApi::check(const ISC_STATUS* status) const {
    if (status[0] != 1 || status[1] == 0)
        return;
    std::vector<long> codes;
    // Items are tag/value pairs, except that a C-string item holds a length and a pointer and so
    // takes three slots. Only isc_arg_gds items carry error codes.
    for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
        if (*item == isc_arg_warning)
            break; // warnings that follow the error are not part of it
        if (*item == isc_arg_gds)
            codes.push_back(static_cast<long>(item[1]));
        item += *item == isc_arg_cstring ? 3 : 2;
    }
    std::vector<std::string> lines;
    char line[1024];
    const ISC_STATUS* cursor = status;
    // Each call writes one message line and moves `cursor` past the items it used. The loop ends
    // when a call gives no text.
    while (fb_interpret(line, sizeof line, &cursor) > 0)
        lines.emplace_back(line);
    if (lines.empty())
        lines.push_back("Firebird error " + std::to_string(status[1]));
    throw DbError(std::move(lines), std::move(codes));
}

} // namespace db
