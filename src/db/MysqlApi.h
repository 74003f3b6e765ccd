// The entry points of a MySQL/MariaDB client library, bound at run time.
#pragma once

#include "db/DynamicLibrary.h"

#include <mysql.h>
#include <string>

namespace db {

struct MysqlApi {
    // The client at `path` (empty: the system's default client), initialised when first loaded;
    // loading the same library again gives the same table. Each load() is matched by one
    // release(): the last release ends the client and unloads the library, so its file can be
    // deleted (Windows refuses to delete a loaded DLL). Throws DbError when it cannot be loaded or
    // lacks an entry point.
    static const MysqlApi& load(const std::string& path);
    static void release(const MysqlApi& api);

    DynamicLibrary library;

    decltype(&::mysql_server_init) mysql_server_init = nullptr;
    decltype(&::mysql_server_end) mysql_server_end = nullptr;
    decltype(&::mysql_init) mysql_init = nullptr;
    decltype(&::mysql_options) mysql_options = nullptr;
    decltype(&::mysql_real_connect) mysql_real_connect = nullptr;
    decltype(&::mysql_close) mysql_close = nullptr;
    decltype(&::mysql_real_query) mysql_real_query = nullptr;
    decltype(&::mysql_store_result) mysql_store_result = nullptr;
    decltype(&::mysql_free_result) mysql_free_result = nullptr;
    decltype(&::mysql_field_count) mysql_field_count = nullptr;
    decltype(&::mysql_num_fields) mysql_num_fields = nullptr;
    decltype(&::mysql_fetch_fields) mysql_fetch_fields = nullptr;
    decltype(&::mysql_fetch_row) mysql_fetch_row = nullptr;
    decltype(&::mysql_fetch_lengths) mysql_fetch_lengths = nullptr;
    decltype(&::mysql_affected_rows) mysql_affected_rows = nullptr;
    decltype(&::mysql_error) mysql_error = nullptr;
    decltype(&::mysql_errno) mysql_errno = nullptr;

  private:
    explicit MysqlApi(DynamicLibrary lib);
};

} // namespace db
