// The company database of a Tarv-Empresa installation, reached through its alias: the database
// file is the alias's "SERVER NAME" parameter in the alias store.
#pragma once

#include "db/ResultSet.h"

#include <memory>
#include <string>

namespace db {
class FirebirdConnection;
}

namespace update {

class CompanyDatabase {
  public:
    CompanyDatabase();
    ~CompanyDatabase();
    CompanyDatabase(const CompanyDatabase&) = delete;
    CompanyDatabase& operator=(const CompanyDatabase&) = delete;

    void setAlias(std::string alias) { alias_ = std::move(alias); }
    const std::string& alias() const { return alias_; }

    // Opens the alias's database as ROOT with the fixed password. Throws util::Failure
    // (db::DbError or discovery::AliasError) for an alias the store does not have, an alias
    // without a database location and a database that cannot be opened.
    void open();
    // True only after a successful open and before close.
    bool connected() const;
    // Harmless when not connected; never throws (the handle is closed either way).
    void close();

    // Rows of `sql` on the open handle, in the statement's order. Throws db::DbError.
    db::ResultSet query(const std::string& sql);

  private:
    std::string alias_;
    std::unique_ptr<db::FirebirdConnection> connection_;
};

} // namespace update
