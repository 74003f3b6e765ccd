// What a DROP names, and the system-table question whether it exists, asked of the engine the
// tests run against: the question must be valid there and tell a present object from a missing one.
#include "db/DropTarget.h"
#include "ScratchFolder.h"
#include "db/FirebirdConnection.h"

#include <gtest/gtest.h>

using db::dropTarget;
using db::FirebirdConnection;

namespace {

TEST(DropTargetTest, ReadsTheKindAndTheStoredNameOfTheObject) {
    const struct {
        const char* statement;
        const char* kind;
        const char* name;
    } cases[] = {
        {"DROP PROCEDURE P_NAO_HA", "PROCEDURE", "P_NAO_HA"},
        {"drop trigger t_nao_ha", "TRIGGER", "T_NAO_HA"},
        {"  DROP /* antigo */ INDEX\n  -- indice\n  IX_A", "INDEX", "IX_A"},
        {"DROP EXTERNAL FUNCTION F$1", "FUNCTION", "F$1"},
        {"Drop Function F_X", "FUNCTION", "F_X"},
        {"DROP TABLE \"Tab\"\"ela\"", "TABLE", "Tab\"ela"},
        {"DROP SEQUENCE S", "SEQUENCE", "S"},
        {"DROP GENERATOR G", "GENERATOR", "G"},
        {"DROP ROLE R", "ROLE", "R"},
    };
    // dropTarget upper-cases an unquoted name, skips block and line comments and newlines between
    // words, and reduces EXTERNAL FUNCTION to FUNCTION. A quoted name keeps its case and has each
    // doubled quote turned into one, as "Tab""ela" gives Tab"ela.
    for (const auto& c : cases) {
        auto target = dropTarget(c.statement);
        ASSERT_TRUE(target) << c.statement;
        EXPECT_EQ(target->kind, c.kind) << c.statement;
        EXPECT_EQ(target->name, c.name) << c.statement;
    }
    // Nothing the system tables could be asked about.
    for (const char* statement : {"DROP USER U", "DROP DATABASE", "DROP EXTERNAL F", "DROP TABLE",
                                  "DELETE FROM T", "ALTER TABLE T DROP A", "DROP TABLE \"T"})
        EXPECT_FALSE(dropTarget(statement)) << statement;
}

// Builds a fresh database holding one object of each kind that dropTarget names. Each existence
// query is then run against it, for the real name and for one that was never created.
TEST(DropTargetTest, TheEngineTellsAPresentObjectFromAMissingOne) {
    ScratchFolder folder;
    const std::string database = folder.file("OBJETOS.FDB");
    FirebirdConnection::createDatabase("", database, "root", "847305");
    FirebirdConnection connection(
        {"Database=" + database, "User_Name=root", "Password=847305", "SQLDialect=1"});
    connection.open();
    // Each definition is committed on its own before the next runs, so the view, trigger and index
    // are defined over a table that is already committed. The external function and the filter
    // name a module with no file in the test; only their declarations are needed.
    for (const char* definition : {
             "CREATE TABLE T_HA (A INTEGER)",
             "CREATE VIEW V_HA AS SELECT A FROM T_HA",
             "CREATE PROCEDURE P_HA AS BEGIN EXIT; END",
             "CREATE TRIGGER TR_HA FOR T_HA BEFORE INSERT AS BEGIN NEW.A = 1; END",
             "CREATE GENERATOR G_HA",
             "CREATE SEQUENCE S_HA",
             "CREATE INDEX I_HA ON T_HA (A)",
             "CREATE DOMAIN D_HA INTEGER",
             "CREATE EXCEPTION E_HA 'erro'",
             "DECLARE EXTERNAL FUNCTION F_HA INTEGER RETURNS INTEGER BY VALUE "
             "ENTRY_POINT 'f_ha' MODULE_NAME 'nao_ha'",
             "CREATE ROLE R_HA",
             "DECLARE FILTER FI_HA INPUT_TYPE 1 OUTPUT_TYPE -4 "
             "ENTRY_POINT 'fi_ha' MODULE_NAME 'nao_ha'",
         }) {
        connection.execute(definition);
        connection.commit();
    }
    // DROP EXTERNAL FUNCTION and DROP FUNCTION both point at F_HA, so the two spellings must
    // produce questions that find the same object.
    const std::pair<const char*, const char*> drops[] = {
        {"DROP TABLE ", "T_HA"},     {"DROP VIEW ", "V_HA"},
        {"DROP PROCEDURE ", "P_HA"}, {"DROP TRIGGER ", "TR_HA"},
        {"DROP GENERATOR ", "G_HA"}, {"DROP SEQUENCE ", "S_HA"},
        {"DROP INDEX ", "I_HA"},     {"DROP DOMAIN ", "D_HA"},
        {"DROP EXCEPTION ", "E_HA"}, {"DROP EXTERNAL FUNCTION ", "F_HA"},
        {"DROP FUNCTION ", "F_HA"},  {"DROP ROLE ", "R_HA"},
        {"DROP FILTER ", "FI_HA"},
    };
    // For every kind, the real name must give "1" and the never-created name must give "0".
    for (const auto& [drop, name] : drops) {
        for (const std::string& which : {std::string(name), std::string("NAO_HA")}) {
            auto target = dropTarget(drop + which);
            ASSERT_TRUE(target) << drop << which;
            // The answer is read by the column name N, so every existence query must name its
            // count column N.
            EXPECT_EQ(connection.query(target->existenceQuery).value(0, "N"),
                      which == name ? "1" : "0")
                << target->existenceQuery;
        }
    }
    // A collation cannot be made without the engine's character set library; the question is
    // asked all the same.
    EXPECT_EQ(connection.query(dropTarget("DROP COLLATION NAO_HA")->existenceQuery).value(0, "N"),
              "0");
}

} // namespace
