// The Firebird connection against the embedded engine: each test creates its own database file.
#include "db/FirebirdConnection.h"
#include "ScratchFolder.h"
#include "db/DbError.h"
#include "db/SqlQuote.h"

#include <fstream>
#include <gtest/gtest.h>

using db::DbError;
using db::FirebirdConnection;

namespace {

#ifdef _WIN32
// The missing client is a file name inside the scratch folder that is never created. The other is
// a real system library that has no Firebird entry points.
const char* const kMissingClient = "fbclient.dll";
const char* const kNotAClient = "kernel32.dll";
#else
const char* const kMissingClient = "fbclient.so";
const char* const kNotAClient = "libz.so.1";
#endif

// The parameter list of the local-database connection as the program defines it.
db::ParamList localParams(const std::string& database) {
    // Position 4 holds SQLDialect, which the dialect-three test replaces by index.
    return {"Database=" + database, "DriverID=IB",  "User_Name=root",
            "Password=847305",      "SQLDialect=1", "PageSize=4096"};
}

// Members are built in declaration order: folder, then database (which needs folder), then
// connection (which needs database). Reordering them would use an empty path.
class FirebirdConnectionTest : public testing::Test {
  protected:
    // The connection already holds its parameters from construction, but the file must exist
    // before open can attach to it.
    void SetUp() override {
        FirebirdConnection::createDatabase("", database, "root", "847305");
        connection.open();
    }

    // Rows of T seen from a second connection, i.e. what is committed.
    std::size_t committedRows() {
        // A second connection on the same file sees only committed rows, so counting through it
        // tells committed work from work still pending on the fixture's connection.
        FirebirdConnection other(localParams(database));
        other.open();
        return other.query("SELECT A FROM T").size();
    }

    ScratchFolder folder;
    std::string database = folder.file("DADOS.FDB");
    FirebirdConnection connection{localParams(database)};
};

TEST_F(FirebirdConnectionTest, RunsInDialectOneAndGivesValuesByNameAsText) {
    EXPECT_EQ(
        connection.query("SELECT MON$SQL_DIALECT FROM MON$DATABASE").value(0, "MON$SQL_DIALECT"),
        "1");
    connection.execute("CREATE TABLE T (A VARCHAR(20), C CHAR(6), S SMALLINT, I INTEGER, "
                       "N NUMERIC(9,2), F FLOAT, D DOUBLE PRECISION, DT DATE, "
                       "B BLOB SUB_TYPE TEXT)");
    connection.commit();
    // A double-quoted text is a string literal in dialect 1.
    connection.execute("INSERT INTO T VALUES (\"dialeto \"\"1\"\"\", 'ab', -7, 2147483647, -0.05, "
                       "1.5, 0.1, '03/25/2024 14:05:09', 'linha 1\nlinha 2')");
    // The second row sets only A, to an empty string, and leaves every other column null. The loop
    // below uses it to tell null from empty.
    connection.execute("INSERT INTO T (A) VALUES ('')");

    db::ResultSet rows = connection.query("SELECT * FROM T ORDER BY I NULLS LAST");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.columns(),
              (std::vector<std::string>{"A", "C", "S", "I", "N", "F", "D", "DT", "B"}));
    // Column lookup ignores case: "a" finds A.
    EXPECT_EQ(rows.value(0, "a"), "dialeto \"1\"");
    // CHAR(6) pads 'ab' in storage, yet value gives "ab", so trailing pad is dropped.
    EXPECT_EQ(rows.value(0, "C"), "ab");
    EXPECT_EQ(rows.value(0, "S"), "-7");
    EXPECT_EQ(rows.value(0, "I"), "2147483647");
    EXPECT_EQ(rows.value(0, "N"), "-0.05");
    EXPECT_EQ(rows.value(0, "F"), "1.5");
    EXPECT_EQ(rows.value(0, "D"), "0.1");
    EXPECT_EQ(rows.value(0, "DT"), "2024-03-25 14:05:09"); // a DATE of dialect 1 holds the time
    EXPECT_EQ(rows.value(0, "B"), "linha 1\nlinha 2");
    // value gives "" for null and for empty text alike; only isNull tells them apart, and only A
    // is non-null in row 1.
    for (const std::string& column : rows.columns()) {
        EXPECT_EQ(rows.isNull(1, column), column != "A") << column;
        EXPECT_EQ(rows.value(1, column), "") << column;
    }
    EXPECT_THROW(rows.value(0, "NO_SUCH_COLUMN"), DbError);
}

TEST_F(FirebirdConnectionTest, GivesRowsInOrderAndLongTextWhole) {
    connection.execute("CREATE TABLE T (A INTEGER, B BLOB SUB_TYPE TEXT)");
    connection.commit();
    // Longer than one blob segment read.
    const std::string longText = std::string(30000, 'x') + "fim";
    // Rows are inserted as A = 5 down to 1, with the long text only at A = 3. After ORDER BY A
    // DESC, row i holds 5 - i, so row 2 is A = 3.
    for (int i = 5; i >= 1; --i)
        connection.execute("INSERT INTO T VALUES (" + std::to_string(i) + ", " +
                           db::sqlQuote(i == 3 ? longText : "") + ")");
    db::ResultSet rows = connection.query("SELECT A, B FROM T ORDER BY A DESC");
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.value(i, "A"), std::to_string(5 - i));
    EXPECT_EQ(rows.value(2, "B"), longText);
}

TEST_F(FirebirdConnectionTest, GivesTheRowOfReturningAndProcedureCalls) {
    connection.execute("CREATE TABLE T (A INTEGER, B VARCHAR(10))");
    connection.execute("CREATE PROCEDURE DOBRO (N INTEGER) RETURNS (R INTEGER) AS "
                       "BEGIN R = N * 2; SUSPEND; END");
    connection.commit();
    // query also accepts statements that return a row: INSERT or UPDATE with RETURNING, EXECUTE
    // PROCEDURE, and a selectable procedure.
    db::ResultSet inserted = connection.query("INSERT INTO T VALUES (4, 'x') RETURNING A, B");
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted.value(0, "B"), "x");
    EXPECT_EQ(connection.query("UPDATE T SET A = A + 1 RETURNING A").value(0, "A"), "5");
    EXPECT_EQ(connection.query("EXECUTE PROCEDURE DOBRO 21").value(0, "R"), "42");
    EXPECT_EQ(connection.query("SELECT R FROM DOBRO(5)").value(0, "R"), "10");
    // A statement with no result row gives a result with no columns.
    EXPECT_TRUE(connection.query("DELETE FROM T").columns().empty());
}

TEST(FirebirdDialectThree, GivesLargeIntegersDatesAndTimesAsText) {
    ScratchFolder folder;
    std::string database = folder.file("D3.FDB");
    // The trailing arguments set page size 4096 and dialect 3; index 4 of the parameters is
    // changed to match.
    FirebirdConnection::createDatabase("", database, "root", "847305", 4096, 3);
    db::ParamList params = localParams(database);
    params.set(4, "SQLDialect=3");
    FirebirdConnection connection(params);
    connection.open();
    db::ResultSet rows = connection.query(
        "SELECT CAST(-9007199254740993 AS BIGINT) AS BIG, CAST(123456789.0123 AS NUMERIC(18,4)) "
        "AS NUM, CAST('1899-12-30' AS DATE) AS D, CAST('23:59:58.5' AS TIME) AS TM, "
        "CAST('2107-12-31 00:00:01' AS TIMESTAMP) AS TS, CAST('x' AS CHAR(3)) AS C "
        "FROM RDB$DATABASE");
    ASSERT_EQ(rows.size(), 1u);
    // The value is 2^53 + 1, which a double cannot hold exactly, so the text must come straight
    // from the integer and not through a floating-point value.
    EXPECT_EQ(rows.value(0, "BIG"), "-9007199254740993");
    EXPECT_EQ(rows.value(0, "NUM"), "123456789.0123");
    EXPECT_EQ(rows.value(0, "D"), "1899-12-30");
    // The fraction is written without trailing zeros, and CHAR(3) 'x' loses its padding.
    EXPECT_EQ(rows.value(0, "TM"), "23:59:58.5");
    EXPECT_EQ(rows.value(0, "TS"), "2107-12-31 00:00:01");
    EXPECT_EQ(rows.value(0, "C"), "x");
}

TEST_F(FirebirdConnectionTest, WorkStaysOpenUntilCommitRollbackOrClose) {
    connection.execute("CREATE TABLE T (A VARCHAR(10))");
    connection.commit();
    // After commit no transaction is open; the next statement opens one by itself.
    EXPECT_FALSE(connection.inTransaction());

    connection.execute("INSERT INTO T VALUES ('desfeito')");
    EXPECT_TRUE(connection.inTransaction()); // started by itself
    // A row locked elsewhere fails the statement after a while instead of hanging.
    EXPECT_EQ(connection
                  .query("SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
                         "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION")
                  .value(0, "MON$LOCK_TIMEOUT"),
              "10");
    // Rollback discards the pending insert, so T is empty again.
    connection.rollback();
    EXPECT_EQ(connection.query("SELECT A FROM T").size(), 0u);

    connection.execute("INSERT INTO T VALUES ('gravado')");
    EXPECT_EQ(committedRows(), 0u); // not seen elsewhere before the commit
    connection.commit();
    EXPECT_EQ(committedRows(), 1u);

    // COMMIT as a statement ends the connection's transaction too.
    connection.execute("INSERT INTO T VALUES ('commit')");
    connection.execute("COMMIT");
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(committedRows(), 2u);

    connection.execute("INSERT INTO T VALUES ('ao fechar')");
    // Closing with work pending commits it, as the third committed row shows.
    connection.close();
    EXPECT_EQ(committedRows(), 3u);
}

TEST_F(FirebirdConnectionTest, StatementErrorsCarryTheEngineTextAndKeepTheWork) {
    connection.execute("CREATE TABLE T (A VARCHAR(10))");
    connection.commit();
    connection.execute("INSERT INTO T VALUES ('antes')");
    struct Case {
        const char* sql;
        const char* engineText;
    } cases[] = {
        {"SELEC A FROM T", "Token unknown"},
        {"SELECT A FROM NAO_EXISTE", "Table unknown"},
        {"INSERT INTO T VALUES ('longo demais para a coluna')", "string truncation"},
    };
    // Each bad statement must throw a DbError whose text contains the engine's message and whose
    // code is nonzero.
    for (const Case& c : cases) {
        try {
            connection.query(c.sql);
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const DbError& error) {
            EXPECT_NE(std::string(error.what()).find(c.engineText), std::string::npos)
                << c.sql << " -> " << error.what();
            EXPECT_NE(error.code(), 0);
        }
    }
    // A failed statement leaves the earlier work of the transaction in place.
    connection.commit();
    EXPECT_EQ(committedRows(), 1u);
}

TEST(FirebirdOpen, FailsWithTheEngineTextForFilesThatAreNoDatabase) {
    ScratchFolder folder;
    std::string textFile = folder.file("NOTAS.FDB");
    // 8192 bytes of plain text make a file that exists but is no database; FALTA.FDB is never
    // created and so gives an I/O error.
    std::ofstream(textFile) << std::string(8192, 'n');
    struct Case {
        std::string path;
        const char* engineText;
    } cases[] = {
        {textFile, "not a valid database"},
        {folder.file("FALTA.FDB"), "I/O error"},
    };
    for (const Case& c : cases) {
        FirebirdConnection connection(localParams(c.path));
        try {
            connection.open();
            ADD_FAILURE() << c.path << " opened";
        } catch (const DbError& error) {
            EXPECT_NE(std::string(error.what()).find(c.engineText), std::string::npos)
                << error.what();
        }
        // A failed open leaves the connection closed.
        EXPECT_FALSE(connection.isOpen());
    }
}

// The error must name the library. For the missing file, the expected text is the path itself; for
// a library that is not a client, it is the entry point isc_attach_database that could not be
// found.
TEST(FirebirdOpen, NamesAClientLibraryThatCannotBeUsed) {
    ScratchFolder folder;
    struct Case {
        std::string library;
        std::string expected;
    } cases[] = {
        {folder.file(kMissingClient), folder.file(kMissingClient)},
        {kNotAClient, "isc_attach_database"}, // a library, but no Firebird client
    };
    for (const Case& c : cases) {
        // X.FDB is never created, because loading the library fails before the file would be
        // touched.
        FirebirdConnection connection(localParams(folder.file("X.FDB")));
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

TEST_F(FirebirdConnectionTest, QuotedValuesStayInsideTheirLiteral) {
    connection.execute("CREATE TABLE T (A VARCHAR(60))");
    connection.commit();
    // The value holds a quote, a closing parenthesis, a semicolon, a comment marker and a
    // non-ASCII letter. sqlQuote supplies the surrounding quotes; sqlEscape does not, so the
    // caller adds them.
    const std::string value = "D'Ávila'); DELETE FROM T; --";
    connection.execute("INSERT INTO T VALUES ('primeiro')");
    connection.execute("INSERT INTO T VALUES (" + db::sqlQuote(value) + ")");
    db::ResultSet rows =
        connection.query("SELECT A FROM T WHERE A = '" + db::sqlEscape(value) + "'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.value(0, "A"), value);
    // Two rows remain, so the DELETE inside the value was stored as text and never ran.
    EXPECT_EQ(connection.query("SELECT A FROM T").size(), 2u);
}

} // namespace
