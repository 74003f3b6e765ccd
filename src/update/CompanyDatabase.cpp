/*
 * Opens the company database by looking up its alias and holds one Firebird connection. open drops
 * any earlier handle before trying. connected guards query. The destructor closes the handle, so a
 * handle is never left open past the object.
 */
#include "update/CompanyDatabase.h"

#include "db/DbError.h"
#include "db/FirebirdConnection.h"
#include "discovery/AliasLookup.h"
#include "discovery/AliasStore.h"
#include "platform/Platform.h"
#include "scripts/ScriptConnections.h"

#include <exception>

namespace update {

namespace {

const char* const companyUser = "ROOT";

} // namespace

CompanyDatabase::CompanyDatabase() = default;

CompanyDatabase::~CompanyDatabase() {
    close();
}

void CompanyDatabase::open() {
    // Reopening always drops the previous handle first, so a failed open leaves the object
    // disconnected rather than on the old database.
    close();
    const discovery::AliasLookupResult found =
        discovery::aliasParameterOrEmpty(alias_, discovery::kServerNameParameter);
    switch (found.status) {
    case discovery::AliasLookupStatus::EmptyArgument:
        throw discovery::AliasError("Alias da base de empresas não informado.");
    case discovery::AliasLookupStatus::EngineError:
        throw discovery::AliasError(found.engineMessage);
    case discovery::AliasLookupStatus::Looked:
        break;
    }
    // The lookup worked, but the alias has no server-name parameter, so there is no file to open.
    if (found.value.empty()) {
        throw discovery::AliasError("Alias sem base de dados: " +
                                    platform::systemTextToUtf8(alias_));
    }

    auto connection = std::make_unique<db::FirebirdConnection>(
        db::ParamList{"Database=" + found.value, std::string("User_Name=") + companyUser,
                      std::string("Password=") + scripts::kLocalDatabasePassword});
    // connection_ is set only after open succeeds. If open throws, the local pointer frees the
    // connection and connected() stays false.
    connection->open();
    connection_ = std::move(connection);
}

bool CompanyDatabase::connected() const {
    return connection_ && connection_->isOpen();
}

void CompanyDatabase::close() {
    if (!connection_) {
        return;
    }
    try {
        connection_->close();
    } catch (const std::exception&) {
        // Only the company table is ever read through this handle: nothing of value is lost
        // when the commit of its read transaction fails, and the handle is closed regardless.
    }
    // The handle is released even when close threw, so connected() is false afterwards in every
    // case.
    connection_.reset();
}

db::ResultSet CompanyDatabase::query(const std::string& sql) {
    // Refused here rather than dereferencing a missing handle when open was never called or
    // failed.
    if (!connected()) {
        throw db::DbError("A base de empresas não está aberta.");
    }
    return connection_->query(sql);
}

} // namespace update
