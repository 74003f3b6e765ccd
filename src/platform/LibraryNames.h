// File names of the database client libraries per OS. The Windows names are the ones the
// installations ship; on other systems the same roles carry shared-object names.
#pragma once

namespace platform {

enum class OsFlavour { Windows, Posix };

// The flavour of the system this program runs on.
constexpr OsFlavour hostFlavour() {
#ifdef _WIN32
    return OsFlavour::Windows;
#else
    return OsFlavour::Posix;
#endif
}

struct ClientFileNames {
    const char* firebird;     // Firebird client
    const char* firebirdOld;  // older Firebird/InterBase client, accepted in the Windows folder
    const char* mysql;        // MySQL client
    const char* mysqlPrivate; // private copy of the MySQL client made at start
};

constexpr ClientFileNames clientFileNames(OsFlavour os) {
    if (os == OsFlavour::Windows) {
        return {"fbclient.dll", "gds32.dll", "libmysql.dll", "libmysql2.dll"};
    }
    return {"libfbclient.so", "libgds.so", "libmysql.so", "libmysql2.so"};
}

// The MySQL client of the DLL folder and the private copy made of it at start, on this system.
inline constexpr const char* kMysqlClientFile = clientFileNames(hostFlavour()).mysql;
inline constexpr const char* kMysqlPrivateCopyFile = clientFileNames(hostFlavour()).mysqlPrivate;

// Loaded when no client file was chosen: on Windows the installations' own names, elsewhere the
// clients the system's packages install.
#ifdef _WIN32
inline constexpr const char* kFirebirdDefaultClient = clientFileNames(OsFlavour::Windows).firebird;
inline constexpr const char* kMysqlDefaultClient = clientFileNames(OsFlavour::Windows).mysql;
#else
inline constexpr const char* kFirebirdDefaultClient = "libfbclient.so.2";
inline constexpr const char* kMysqlDefaultClient = "libmariadb.so.3";
#endif

} // namespace platform
