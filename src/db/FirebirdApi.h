// The legacy ISC entry points of a Firebird client library, bound at run time.
#pragma once

#include "db/DynamicLibrary.h"

#include <ibase.h>
#include <string>

namespace db {

struct FirebirdApi {
    // The client at `path` (empty: the system's default client). A library stays loaded until
    // the process ends, because an embedded engine keeps threads inside it; loading the same
    // library again gives the same table. Throws DbError when it cannot be loaded or lacks an
    // entry point.
    static const FirebirdApi& load(const std::string& path);

    // Throws DbError with the engine's message lines when `status` holds an error.
    void check(const ISC_STATUS* status) const;

    DynamicLibrary library;

    decltype(&::isc_attach_database) isc_attach_database = nullptr;
    decltype(&::isc_detach_database) isc_detach_database = nullptr;
    decltype(&::isc_start_transaction) isc_start_transaction = nullptr;
    decltype(&::isc_commit_transaction) isc_commit_transaction = nullptr;
    decltype(&::isc_rollback_transaction) isc_rollback_transaction = nullptr;
    decltype(&::isc_dsql_allocate_statement) isc_dsql_allocate_statement = nullptr;
    decltype(&::isc_dsql_prepare) isc_dsql_prepare = nullptr;
    decltype(&::isc_dsql_prepare_m) isc_dsql_prepare_m = nullptr;
    decltype(&::isc_dsql_describe) isc_dsql_describe = nullptr;
    decltype(&::isc_dsql_sql_info) isc_dsql_sql_info = nullptr;
    decltype(&::isc_dsql_execute) isc_dsql_execute = nullptr;
    decltype(&::isc_dsql_execute2) isc_dsql_execute2 = nullptr;
    decltype(&::isc_dsql_execute_immediate) isc_dsql_execute_immediate = nullptr;
    decltype(&::isc_dsql_fetch) isc_dsql_fetch = nullptr;
    decltype(&::isc_dsql_free_statement) isc_dsql_free_statement = nullptr;
    decltype(&::isc_open_blob2) isc_open_blob2 = nullptr;
    decltype(&::isc_get_segment) isc_get_segment = nullptr;
    decltype(&::isc_close_blob) isc_close_blob = nullptr;
    decltype(&::fb_interpret) fb_interpret = nullptr;

  private:
    explicit FirebirdApi(DynamicLibrary lib);
};

} // namespace db
