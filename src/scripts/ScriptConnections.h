// The two connections of the script update: the maker's script server (MySQL) and the local
// Firebird database, with the runner on the local one. Their logins, the script server's address
// and the client libraries are set here, before any window shows them.
#pragma once

#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "db/ScriptRunner.h"

#include <string>

namespace scripts {

// Password of the suite's local Firebird databases (the script update's and the company's).
inline constexpr const char* kLocalDatabasePassword = "847305";

class ScriptConnections {
  public:
    // Fixed parameters only; nothing is looked up until setUp.
    ScriptConnections();
    ~ScriptConnections();
    ScriptConnections(const ScriptConnections&) = delete;
    ScriptConnections& operator=(const ScriptConnections&) = delete;

    // The logins, the script server's address (asked of the resolution service, up to 6 s, or
    // taken from atualiza.cfg) and the client libraries from the current folder, the program's
    // folder and `pegaDirDll`. Returns false when no Firebird client was found: the local
    // database then uses the default client, and the window says so
    // (texts::kFirebirdClientMissing). Throws discovery::ConfigReadError when atualiza.cfg exists
    // but cannot be read.
    bool setUp(const std::string& pegaDirDll);

    // Opens the script server; false (the connection closed again) when it cannot be reached.
    bool openScriptServer();
    // Opens and closes the local database at `location`; false when it cannot be opened, and
    // then the script server is closed as well: the update cannot go on.
    bool checkLocalDatabase(const std::string& location);

    // Script server: Database=, User_Name=, Password=, Server=, DriverID=MySQL, Port=.
    db::MysqlConnection remote;
    // Local database: Database=, DriverID=IB, User_Name=root, Password=, SQLDialect=1, PageSize=.
    db::FirebirdConnection local;
    // Script runner on the local connection.
    db::ScriptRunner runner{local};
};

} // namespace scripts
