// File names of the database client libraries on this OS. The Windows names are the ones the
// installations ship; elsewhere the same roles carry shared-object names.
#pragma once

namespace platform {
#ifdef _WIN32
inline constexpr const char* kFirebirdDefaultClient = "fbclient.dll";
inline constexpr const char* kMysqlDefaultClient = "libmysql.dll";
inline constexpr const char* kMysqlClientFile = "libmysql.dll";
inline constexpr const char* kMysqlPrivateCopyFile = "libmysql2.dll";
#else
// Loaded when no client file was chosen: the client the system's packages install.
inline constexpr const char* kFirebirdDefaultClient = "libfbclient.so.2";
inline constexpr const char* kMysqlDefaultClient = "libmariadb.so.3";
inline constexpr const char* kMysqlClientFile = "libmysql.so";
inline constexpr const char* kMysqlPrivateCopyFile = "libmysql2.so";
#endif
} // namespace platform
