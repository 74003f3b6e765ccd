/*
 * Builds and prepares the script-server (MySQL) and local Firebird connections of the script
 * update. The constructor fills fixed parameter lists. setUp must run before any open, because it
 * writes the login, the server address and port, and the client libraries into those lists by
 * position. openScriptServer and checkLocalDatabase then open a connection and close it again on
 * failure, swallowing any error from the close itself.
 */
#include "scripts/ScriptConnections.h"

#include "clientlibs/ClientLibraryCandidates.h"
#include "discovery/AtualizaCfg.h"
#include "runlog/RunLog.h"
#include "scriptserver/HostTest.h"
#include "util/DeploymentConstants.h"
#include "util/Unscramble.h"

#include <optional>

namespace scripts {

namespace {

// Positions in the script-server parameters that the set-up replaces.
constexpr std::size_t kUserEntry = 1;
constexpr std::size_t kPasswordEntry = 2;
constexpr std::size_t kServerEntry = 3;
constexpr std::size_t kPortEntry = 5;

// Order matters: the k*Entry indices above point into this list, with 1 as User_Name, 2 as
// Password, 3 as Server and 5 as Port.
db::ParamList scriptServerParams() {
    // The server entry is always replaced at set-up; the maker's host only fills the place.
    return {"Database=mssistema", "User_Name=",
            "Password=",          std::string("Server=") + ResolutionServiceHost,
            "DriverID=MySQL",     "Port=3306"};
}

db::ParamList localDatabaseParams() {
    return {"Database=",      "DriverID=IB",
            "User_Name=root", std::string("Password=") + kLocalDatabasePassword,
            "SQLDialect=1",   "PageSize=4096"};
}

// Meant for catch blocks, so any exception from isOpen or close stops here.
template <class Connection> void closeQuietly(Connection& connection) {
    try {
        if (connection.isOpen()) {
            connection.close();
        }
    } catch (...) {
        // Already failing: the message about the first failure is the one that matters.
    }
}

} // namespace

ScriptConnections::ScriptConnections()
    : remote(scriptServerParams()), local(localDatabaseParams()) {
    // From construction on, any log line holding this password is written with "***" in its place.
    runlog::addSecret(kLocalDatabasePassword);
}

ScriptConnections::~ScriptConnections() = default;

bool ScriptConnections::setUp(const std::string& pegaDirDll) {
    const std::optional<discovery::AtualizaCfg> cfg = discovery::readAtualizaCfg();
    const std::optional<std::string> configured = cfg ? cfg->scriptServer : std::nullopt;

    db::ParamList& params = remote.params();
    params.set(kUserEntry, "User_Name=" + util::Unscramble(ScriptServerUser));
    // Both the stored scrambled form and the plain password are registered, so neither can reach
    // the run log.
    runlog::addSecret(ScriptServerPassword);
    runlog::addSecret(util::Unscramble(ScriptServerPassword));
    params.set(kPasswordEntry, "Password=" + util::Unscramble(ScriptServerPassword));
    // The resolution runs even when the address is configured: it keeps the day cache current.
    params.set(kServerEntry, "Server=" + ScriptServerAddress());
    // A configured address overrides the resolved one and also changes the port from 3306 to 5000.
    if (configured) {
        params.set(kServerEntry, "Server=" + *configured);
        params.set(kPortEntry, "Port=5000");
    }

    const clientlibs::ClientLibraryFolders folders =
        clientlibs::currentClientLibraryFolders(pegaDirDll);
    local.setClientLibrary({});
    const std::string firebird = clientlibs::findFirebirdClient(folders);
    local.setClientLibrary(firebird);
    remote.setClientLibrary({});
    remote.setClientLibrary(clientlibs::findMysqlClient(folders));
    // Only the Firebird lookup decides the result; an empty MySQL client path does not make setUp
    // return false.
    return !firebird.empty();
}

bool ScriptConnections::openScriptServer() {
    try {
        remote.open();
        return true;
    } catch (...) {
        closeQuietly(remote);
        return false;
    }
}

bool ScriptConnections::checkLocalDatabase(const std::string& location) {
    try {
        // Entry 0 is Database=, and each check overwrites it with the new location.
        local.params().set(0, "Database=" + location);
        local.open();
    } catch (...) {
        closeQuietly(remote);
        closeQuietly(local);
        return false;
    }
    // On success only the local connection is closed; the script server stays open.
    closeQuietly(local);
    return true;
}

} // namespace scripts
