// The MySQL connection against the private MariaDB server of the test fixture. Each test works in
// a database of its own, so tests can run side by side.
#include "db/MysqlConnection.h"
#include "MariadbFixturePort.h"
#include "PythonServer.h"
#include "ScratchFolder.h"
#include "db/DbError.h"
#include "db/SqlQuote.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

using db::DbError;
using db::MysqlConnection;

namespace {

#ifdef _WIN32
// The test run puts the client beside the test program, where the system's search finds it.
const char* const kSystemClient = "libmysql.dll";
const char* const kPrivateCopyName = "libmysql2.dll";
const char* const kNotAClient = "kernel32.dll";
#else
const char* const kSystemClient = "/usr/lib/x86_64-linux-gnu/libmariadb.so.3";
const char* const kPrivateCopyName = "libmysql2.so";
const char* const kNotAClient = "libz.so.1";
#endif

// The parameter list of the script-server connection as the program defines it, filled in by
// position the way the script-update window does.
db::ParamList serverParams(const std::string& database, const std::string& password) {
    db::ParamList params{"Database=mssistema",     "User_Name=",     "Password=",
                         "Server=scripts.example", "DriverID=MySQL", "Port=3306"};
    params.set(0, "Database=" + database);
    params.set(1, std::string("User_Name=") + DAU_MARIADB_USER);
    params.set(2, "Password=" + password);
    params.set(3, "Server=127.0.0.1");
    params.set(5, "Port=" + mariadbFixturePort());
    return params;
}

class MysqlConnectionTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(mariadbFixturePort().empty())
            << "no MariaDB test server: run through ctest, or start it with "
               "tests/fixtures/mariadb_server.sh start " DAU_MARIADB_DIR " " DAU_MARIADB_USER
               " " DAU_MARIADB_PASSWORD;
        MysqlConnection admin(serverParams("mssistema", DAU_MARIADB_PASSWORD));
        admin.open();
        admin.execute("DROP DATABASE IF EXISTS " + database);
        admin.execute("CREATE DATABASE " + database);
        connection.open();
    }
    void TearDown() override {
        connection.close();
        MysqlConnection admin(serverParams("mssistema", DAU_MARIADB_PASSWORD));
        admin.open();
        admin.execute("DROP DATABASE IF EXISTS " + database);
    }

    std::string database = "dau_test_" + std::to_string(getpid());
    MysqlConnection connection{serverParams(database, DAU_MARIADB_PASSWORD)};
};

TEST_F(MysqlConnectionTest, GivesRowsInOrderWithValuesByNameAsText) {
    connection.execute("CREATE TABLE scripts (PROGRAMA VARCHAR(20), VERSAO VARCHAR(10), "
                       "DATA DATETIME, N INT, texto LONGTEXT)");
    EXPECT_EQ(
        connection.execute("INSERT INTO scripts VALUES "
                           "('ADM', '0002', '2024-03-25 14:05:09', 2, 'linha 1\\nlinha 2'), "
                           "('ADM', '0001', NULL, NULL, NULL), ('PDV', '0001', NULL, -1, '')"),
        3u);
    db::ResultSet rows = connection.query("SELECT PROGRAMA, VERSAO, DATA, N, texto FROM scripts "
                                          "ORDER BY PROGRAMA,VERSAO");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.value(0, "programa") + rows.value(0, "versao"), "ADM0001");
    EXPECT_EQ(rows.value(1, "VERSAO"), "0002");
    EXPECT_EQ(rows.value(2, "PROGRAMA") + rows.value(2, "VERSAO"), "PDV0001");
    EXPECT_EQ(rows.value(1, "DATA"), "2024-03-25 14:05:09");
    // Backslashes are plain characters on this connection.
    EXPECT_EQ(rows.value(1, "texto"), "linha 1\\nlinha 2");
    EXPECT_EQ(rows.value(2, "N"), "-1");
    EXPECT_TRUE(rows.isNull(0, "texto"));
    EXPECT_EQ(rows.value(0, "texto"), "");
    EXPECT_EQ(rows.value(0, "N"), "");
    EXPECT_FALSE(rows.isNull(2, "texto")); // empty text is not null
    EXPECT_EQ(connection.execute("UPDATE scripts SET N = 0 WHERE PROGRAMA = 'ADM'"), 2u);
}

// The FTP passwords come from the script server by column name, either the first or the second
// column of the table; values are the bytes stored, accented ones included.
TEST_F(MysqlConnectionTest, FtpPasswordQueryFindsEitherColumnByName) {
    connection.execute("CREATE TABLE principal (senha_ftp VARCHAR(40), senha_ftp2 VARCHAR(40))");
    connection.execute("INSERT INTO principal VALUES ('1abc', '2São')");
    for (const char* column : {"senha_ftp", "senha_ftp2"}) {
        db::ResultSet rows = connection.query(std::string("select ") + column + " from principal");
        ASSERT_EQ(rows.size(), 1u) << column;
        EXPECT_EQ(rows.value(0, column), column == std::string("senha_ftp") ? "1abc" : "2São")
            << column;
    }
    db::ResultSet both = connection.query("select * from principal");
    EXPECT_EQ(both.value(0, "senha_ftp2") + both.value(0, "senha_ftp"), "2São1abc");
}

TEST_F(MysqlConnectionTest, ErrorsCarryTheServerText) {
    try {
        connection.query("SELEC 1");
        ADD_FAILURE() << "bad SQL ran";
    } catch (const DbError& error) {
        EXPECT_NE(std::string(error.what()).find("You have an error in your SQL syntax"),
                  std::string::npos)
            << error.what();
        EXPECT_EQ(error.code(), 1064);
    }
    struct Case {
        db::ParamList params;
        const char* serverText;
    } cases[] = {
        {serverParams(database, "senha errada"), "Access denied for user"},
        {serverParams("nao_existe", DAU_MARIADB_PASSWORD), "Unknown database"},
    };
    for (Case& c : cases) {
        MysqlConnection other(c.params);
        try {
            other.open();
            ADD_FAILURE() << "opened with " << c.params.value("Password");
        } catch (const DbError& error) {
            EXPECT_NE(std::string(error.what()).find(c.serverText), std::string::npos)
                << error.what();
        }
        EXPECT_FALSE(other.isOpen());
    }
}

TEST_F(MysqlConnectionTest, QuotedValuesStayInsideTheirLiteral) {
    connection.execute("CREATE TABLE t (a VARCHAR(60))");
    connection.execute("INSERT INTO t VALUES ('primeiro')");
    for (std::string value : {"D'Ávila'); DELETE FROM t; --", "fim\\' OR 1=1 -- ", "\\"}) {
        connection.execute("INSERT INTO t VALUES (" + db::sqlQuote(value) + ")");
        db::ResultSet rows =
            connection.query("SELECT a FROM t WHERE a = '" + db::sqlEscape(value) + "'");
        ASSERT_EQ(rows.size(), 1u) << value;
        EXPECT_EQ(rows.value(0, "a"), value);
    }
    EXPECT_EQ(connection.query("SELECT a FROM t").size(), 4u);
}

TEST(MysqlOpen, NamesAClientLibraryThatCannotBeUsed) {
    ScratchFolder folder;
    struct Case {
        std::string library;
        std::string expected;
    } cases[] = {
        {folder.file(kPrivateCopyName), folder.file(kPrivateCopyName)},
        {kNotAClient, "mysql_"}, // a library, but no MySQL client
    };
    for (const Case& c : cases) {
        MysqlConnection connection(serverParams("mssistema", DAU_MARIADB_PASSWORD));
        connection.setClientLibrary(c.library);
        try {
            connection.open();
            ADD_FAILURE() << c.library << " loaded";
        } catch (const DbError& error) {
            std::string text = error.what();
            EXPECT_NE(text.find(c.library), std::string::npos) << text;
            EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        }
    }
}

TEST(MysqlOpen, LoadsTheClientFromAChosenPath) {
    // The program loads a private copy of the client under another name.
    ScratchFolder folder;
    std::string copy = folder.file(kPrivateCopyName);
    std::filesystem::copy_file(kSystemClient, copy);
    MysqlConnection connection(serverParams("mssistema", DAU_MARIADB_PASSWORD));
    connection.setClientLibrary(copy);
    connection.open();
    EXPECT_EQ(connection.query("SELECT DATABASE() AS db").value(0, "db"), "mssistema");
}

// The line to the script server dies after the login without a reset: the next statement fails
// once no reply came for the limit, instead of waiting for good.
TEST(MysqlStall, AStatementWithoutReplyFailsAfterTheLimit) {
    PythonServer relay(
        (std::filesystem::path(__FILE__).parent_path() / "../fixtures/stalling_proxy.py").string(),
        {mariadbFixturePort()});
    db::ParamList params = serverParams("mssistema", DAU_MARIADB_PASSWORD);
    params.set(5, "Port=" + std::to_string(relay.port()));
    MysqlConnection connection(params);
    connection.setReplyTimeoutSeconds(2);
    connection.open();
    EXPECT_EQ(connection.query("SELECT 1 AS one").value(0, "one"), "1");

    std::ofstream(relay.stateFolder() / "stall").put('\n');
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(connection.query("SELECT 2 AS two"), DbError);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Some client versions try the read again before giving up; the stall itself has no end.
    EXPECT_LT(took, 40.0);
}

} // namespace
