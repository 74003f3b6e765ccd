// The entry points of a MySQL/MariaDB client library, bound at run time. Shops carry Oracle's
// libmysql of various versions or MariaDB's connector, whose structs differ in size and layout:
// results are read only through calls (mysql_fetch_field_direct, mysql_fetch_row,
// mysql_fetch_lengths), and the pointer types come from the declarations, so the calling
// convention (__stdcall on 32-bit Windows) is the client's own.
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
    // Options whose numbers Oracle's and MariaDB's clients share; the ones after these differ.
    static constexpr mysql_option kConnectTimeout = static_cast<mysql_option>(0);
    static constexpr mysql_option kReadTimeout = static_cast<mysql_option>(11);
    static constexpr mysql_option kWriteTimeout = static_cast<mysql_option>(12);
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
    decltype(&::mysql_fetch_field_direct) mysql_fetch_field_direct = nullptr;
    decltype(&::mysql_fetch_row) mysql_fetch_row = nullptr;
    decltype(&::mysql_fetch_lengths) mysql_fetch_lengths = nullptr;
    decltype(&::mysql_affected_rows) mysql_affected_rows = nullptr;
    decltype(&::mysql_error) mysql_error = nullptr;
    decltype(&::mysql_errno) mysql_errno = nullptr;

  private:
    explicit MysqlApi(DynamicLibrary lib);
};

} // namespace db
