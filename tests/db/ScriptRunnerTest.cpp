// The script runner on the embedded engine: each test creates its own database file.
#include "db/ScriptRunner.h"
#include "ScratchFolder.h"
#include "db/DbError.h"
#include "db/FirebirdConnection.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using db::ConsoleKind;
using db::DbError;
using db::FirebirdConnection;
using db::ScriptRunner;

namespace {

db::ParamList localParams(const std::string& database) {
    return {"Database=" + database, "DriverID=IB",  "User_Name=root",
            "Password=847305",      "SQLDialect=1", "PageSize=4096"};
}

// Records what the runner reports, and on which thread.
class Recorder : public db::ScriptRunnerEvents {
  public:
    void consoleOutput(const std::string& line, ConsoleKind kind) override {
        noteThread();
        console.push_back({line, kind});
    }
    std::string consoleInput(const std::string& prompt) override {
        noteThread();
        prompts.push_back(prompt);
        return {};
    }
    void error(const std::string& message, const std::string& fullText) override {
        noteThread();
        errors.push_back({message, fullText});
    }
    void keepResponsive() override {
        noteThread();
        ++responsiveCalls;
    }

    std::vector<std::string> lines(ConsoleKind kind) const {
        std::vector<std::string> result;
        for (const auto& [line, lineKind] : console)
            if (lineKind == kind)
                result.push_back(line);
        return result;
    }

    std::vector<std::pair<std::string, ConsoleKind>> console;
    std::vector<std::string> prompts;
    std::vector<std::pair<std::string, std::string>> errors;
    int responsiveCalls = 0;
    bool otherThread = false;

  private:
    void noteThread() {
        if (std::this_thread::get_id() != caller_)
            otherThread = true;
    }
    std::thread::id caller_ = std::this_thread::get_id();
};

class ScriptRunnerTest : public testing::Test {
  protected:
    void SetUp() override {
        FirebirdConnection::createDatabase("", database, "root", "847305");
        connection.open();
    }

    bool run(std::vector<std::string> lines) {
        runner.script() = std::move(lines);
        bool ok = runner.run(events);
        EXPECT_FALSE(events.otherThread) << "an event came on the worker thread";
        return ok;
    }

    // One column of a query, read on a second connection: what is committed.
    std::vector<std::string> committed(const std::string& sql) {
        FirebirdConnection other(localParams(database));
        other.open();
        db::ResultSet rows = other.query(sql);
        std::vector<std::string> values;
        for (std::size_t i = 0; i < rows.size(); ++i)
            values.push_back(rows.value(i, rows.columns().front()));
        return values;
    }

    // The major version of the engine the tests run against (2 for 2.5, 3 for 3.0 ...).
    int engineMajorVersion() {
        std::string version =
            connection
                .query("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') AS V FROM RDB$DATABASE")
                .value(0, "V");
        return std::stoi(version);
    }

    ScratchFolder folder;
    std::string database = folder.file("DADOS.FDB");
    FirebirdConnection connection{localParams(database)};
    ScriptRunner runner{connection};
    Recorder events;
};

TEST_F(ScriptRunnerTest, RunsProcedureAndTriggerBodiesUnderSetTerm) {
    ASSERT_TRUE(run({
        "CREATE TABLE T (A INTEGER, B VARCHAR(20));",
        "CREATE GENERATOR G;",
        "SET CMDSEP  ^ ;",
        "CREATE PROCEDURE P (N INTEGER) AS",
        "BEGIN",
        "  /* a comment; with a terminator */",
        "  INSERT INTO T (A, B) VALUES (:N, 'p;''q');",
        "END^",
        "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS",
        "BEGIN",
        "  IF (NEW.B IS NULL) THEN NEW.B = 'gatilho ' || GEN_ID(G, 1);",
        "END^",
        "SET CMDSEP  ; ^",
        "SET TERM !! ;",
        "EXECUTE PROCEDURE P 7!!",
        "SET TERM ; !!",
        "INSERT INTO T (A) VALUES (8);",
    }));
    EXPECT_EQ(runner.errorCount(), 0);
    connection.commit();
    EXPECT_EQ(committed("SELECT B FROM T ORDER BY A"),
              (std::vector<std::string>{"p;'q", "gatilho 1"}));
}

TEST_F(ScriptRunnerTest, DefinitionsAreCommittedSoLaterStatementsCanUseThem) {
    ASSERT_TRUE(run({
        "CREATE TABLE CLIENTE (ID INTEGER);",
        "INSERT INTO CLIENTE VALUES (1);",
        "INSERT INTO CLIENTE VALUES (2);",
        "ALTER TABLE CLIENTE ADD NOME VARCHAR(30);",
        "UPDATE CLIENTE SET NOME = 'cliente ' || ID;",
        "CREATE TABLE NOVA (X VARCHAR(10));",
        "INSERT INTO NOVA VALUES ('nova');",
    })) << (events.errors.empty() ? "" : events.errors.front().second);
    // What ran before the last definition is committed with it; what follows waits for the
    // caller's commit.
    EXPECT_EQ(committed("SELECT NOME FROM CLIENTE ORDER BY ID"),
              (std::vector<std::string>{"cliente 1", "cliente 2"}));
    EXPECT_TRUE(committed("SELECT X FROM NOVA").empty());
    connection.commit();
    EXPECT_EQ(committed("SELECT X FROM NOVA"), (std::vector<std::string>{"nova"}));
}

TEST_F(ScriptRunnerTest, DropOfAMissingObjectIsNoError) {
    std::vector<std::string> script{
        "CREATE TABLE T (A INTEGER);", "DROP TABLE NAO_HA;",     "DROP VIEW NAO_HA;",
        "DROP PROCEDURE NAO_HA;",      "drop procedure nao_ha;", "DROP TRIGGER NAO_HA;",
        "DROP GENERATOR NAO_HA;",      "DROP SEQUENCE NAO_HA;",  "DROP INDEX NAO_HA;",
        "DROP DOMAIN NAO_HA;",         "DROP EXCEPTION NAO_HA;", "DROP EXTERNAL FUNCTION NAO_HA;",
        "DROP ROLE NAO_HA;",           "DROP FILTER NAO_HA;",    "DROP COLLATION NAO_HA;",
    };
    // Functions written in SQL and packages came with 3.0; 2.5 does not know the statements.
    if (engineMajorVersion() >= 3)
        script.insert(script.end(), {"drop function NAO_HA;", "DROP PACKAGE NAO_HA;"});
    script.push_back("INSERT INTO T VALUES (1);");
    ASSERT_TRUE(run(script)) << (events.errors.empty() ? "" : events.errors.front().second);
    EXPECT_EQ(runner.errorCount(), 0);
    connection.commit();
    EXPECT_EQ(committed("SELECT A FROM T"), (std::vector<std::string>{"1"}));

    // Other failures of a DROP, and a missing column of ALTER TABLE, remain errors.
    for (const char* statement : {"DROP TABLE T;", "ALTER TABLE T DROP NAO_HA;"}) {
        Recorder fresh;
        runner.script() = {"CREATE VIEW V AS SELECT A FROM T;", statement};
        if (std::string(statement).starts_with("ALTER"))
            runner.script().erase(runner.script().begin());
        EXPECT_FALSE(runner.run(fresh)) << statement;
        EXPECT_EQ(runner.errorCount(), 1) << statement;
    }
}

// A DROP that fails while its object is there stays an error, also where the engine's answer
// carries no code of its own (2.5 says only "unsuccessful metadata update" and a text).
TEST_F(ScriptRunnerTest, ADropOfAnObjectInUseIsAnError) {
    ASSERT_TRUE(run({
        "CREATE DOMAIN D_VALOR INTEGER;",
        "CREATE TABLE T (A D_VALOR);",
        "CREATE EXCEPTION E_ERRO 'erro';",
        "SET TERM ^ ;",
        "CREATE PROCEDURE P_BASE AS BEGIN EXIT; END^",
        "CREATE PROCEDURE P_USA AS BEGIN EXECUTE PROCEDURE P_BASE; EXCEPTION E_ERRO; END^",
        "SET TERM ; ^",
    })) << (events.errors.empty() ? "" : events.errors.front().second);
    const std::pair<const char*, const char*> cases[] = {
        {"DROP DOMAIN D_VALOR;", "SELECT RDB$FIELD_NAME FROM RDB$FIELDS "
                                 "WHERE RDB$FIELD_NAME = 'D_VALOR'"},
        {"drop procedure p_base;", "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                   "WHERE RDB$PROCEDURE_NAME = 'P_BASE'"},
        {"DROP EXCEPTION E_ERRO;", "SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS "
                                   "WHERE RDB$EXCEPTION_NAME = 'E_ERRO'"},
    };
    for (const auto& [statement, stillThere] : cases) {
        Recorder fresh;
        runner.script() = {statement, "INSERT INTO T VALUES (1);"};
        EXPECT_FALSE(runner.run(fresh)) << statement;
        EXPECT_EQ(runner.errorCount(), 1) << statement;
        EXPECT_EQ(committed(stillThere).size(), 1u) << statement;
    }
    connection.commit();
    EXPECT_TRUE(committed("SELECT A FROM T").empty());
}

TEST_F(ScriptRunnerTest, StopsAtTheFirstFailingStatementWithTheEngineText) {
    EXPECT_FALSE(run({
        "CREATE TABLE T (A INTEGER);",
        "INSERT INTO T VALUES (1);",
        "INSERT INTO NAO_EXISTE",
        "  VALUES (2);",
        "INSERT INTO T VALUES (3);",
        "CREATE TABLE DEPOIS (A INTEGER);",
    }));
    EXPECT_EQ(runner.errorCount(), 1);
    ASSERT_EQ(events.errors.size(), 1u);
    const auto& [message, fullText] = events.errors.front();
    EXPECT_EQ(message, "Dynamic SQL Error");
    EXPECT_EQ(fullText, "Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\n"
                        "NAO_EXISTE\r\nAt line 1, column 13");
    // Nothing after it ran; the last console line is the echo of the failing statement.
    EXPECT_EQ(events.console.back(),
              (std::pair<std::string, ConsoleKind>{"INSERT INTO NAO_EXISTE\n  VALUES (2)",
                                                   ConsoleKind::Echo}));
    // The work before the failure is still in the transaction, for the caller to commit.
    connection.commit();
    EXPECT_EQ(committed("SELECT A FROM T"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(
        committed("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'DEPOIS'")
            .empty());

    // A next run starts counting again.
    EXPECT_TRUE(run({"INSERT INTO T VALUES (4);"}));
    EXPECT_EQ(runner.errorCount(), 0);
}

TEST_F(ScriptRunnerTest, AFailingDefinitionIsUndoneAloneAndTheWorkBeforeItKept) {
    // The engine checks a new NOT NULL column against existing rows only at commit. Whether it
    // refuses the column at all depends on its version: 2.5 accepts it (the rows then read 0).
    const bool refused = engineMajorVersion() >= 3;
    EXPECT_EQ(run({
                  "CREATE TABLE T (A INTEGER);",
                  "INSERT INTO T VALUES (1);",
                  "ALTER TABLE T ADD B INTEGER NOT NULL;",
              }),
              !refused);
    EXPECT_EQ(runner.errorCount(), refused ? 1 : 0);
    connection.commit();
    EXPECT_EQ(committed("SELECT A FROM T"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(committed("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                        "WHERE RDB$RELATION_NAME = 'T' AND RDB$FIELD_NAME = 'B'")
                  .size(),
              refused ? 0u : 1u);
}

TEST_F(ScriptRunnerTest, EchoesFeedsBackAndKeepsClientCommandsFromTheEngine) {
    const std::string longInsert =
        "INSERT INTO T VALUES ('" + std::string(60, 'x') + "', \"texto\")";
    ASSERT_TRUE(run({
        "SET SQL DIALECT 3;", // the connection stays in dialect 1: "…" is a string below
        "SET NAMES WIN1252;",
        "SET AUTODDL OFF;",
        "SET ECHO ON;",
        "CREATE TABLE T (A VARCHAR(80), B VARCHAR(10));",
        longInsert + ";",
        "SELECT * FROM T;",
        "PAUSE Confira;",
        "COMMIT WORK;",
        "SHOW TABLES;",
    })) << (events.errors.empty() ? "" : events.errors.front().second);
    EXPECT_EQ(events.lines(ConsoleKind::Echo),
              (std::vector<std::string>{
                  "SET SQL DIALECT 3", "SET NAMES WIN1252", "SET AUTODDL OFF", "SET ECHO ON",
                  "CREATE TABLE T (A VARCHAR(80), B VARCHAR(10))", longInsert.substr(0, 50),
                  "SELECT * FROM T", "PAUSE Confira", "COMMIT WORK", "SHOW TABLES"}));
    // Each echo is followed by the statement's feedback.
    ASSERT_EQ(events.console.size(), 20u);
    for (std::size_t i = 0; i < events.console.size(); ++i)
        EXPECT_EQ(events.console[i].second, i % 2 ? ConsoleKind::Feedback : ConsoleKind::Echo) << i;
    EXPECT_EQ(events.console[11].first, "1 row affected");
    EXPECT_EQ(events.console[13].first, "1 row read");
    EXPECT_EQ(events.prompts, (std::vector<std::string>{"Confira"}));
    EXPECT_FALSE(connection.inTransaction()); // COMMIT WORK ended it
    EXPECT_EQ(committed("SELECT B FROM T"), (std::vector<std::string>{"texto"}));
}

TEST_F(ScriptRunnerTest, RefusesCommandsItCannotHonour) {
    EXPECT_FALSE(
        run({"CREATE TABLE T (A INTEGER);", "INPUT outro.sql;", "INSERT INTO T VALUES (1);"}));
    EXPECT_EQ(runner.errorCount(), 1);
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors.front().first,
              "INPUT is not supported: a script must hold all of its statements");
    connection.commit();
    EXPECT_TRUE(committed("SELECT A FROM T").empty());
}

TEST_F(ScriptRunnerTest, KeepsTheCallerResponsiveWhileAStatementRuns) {
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run({
        "SET TERM ^ ;",
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 3000000) DO I = I + 1; END^",
    }));
    auto elapsed = std::chrono::steady_clock::now() - start;
    // About one call every 40 ms while the statement runs (a loaded machine may delay some).
    EXPECT_GE(events.responsiveCalls, int(elapsed / std::chrono::milliseconds(40)) / 4)
        << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";
    EXPECT_GE(events.responsiveCalls, 2);
}

TEST_F(ScriptRunnerTest, AConnectionThatIsNotOpenIsRaisedNotReported) {
    connection.close();
    runner.script() = {"CREATE TABLE T (A INTEGER);"};
    EXPECT_THROW(runner.run(events), DbError);
    EXPECT_TRUE(events.errors.empty());
}

} // namespace

namespace {

// Ends the runner's attachment from a second connection while a statement of the script runs.
class AttachmentKiller : public Recorder {
  public:
    AttachmentKiller(const std::string& database, std::string victim)
        : other_(localParams(database)), victim_(std::move(victim)) {}
    void keepResponsive() override {
        Recorder::keepResponsive();
        if (done_)
            return;
        done_ = true;
        other_.open();
        other_.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + victim_);
        other_.commit();
    }

  private:
    FirebirdConnection other_;
    std::string victim_;
    bool done_ = false;
};

TEST_F(ScriptRunnerTest, ALostConnectionIsRaisedNotReported) {
    std::string id =
        connection.query("SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE").value(0, "ID");
    connection.commit();
    AttachmentKiller killer(database, id);
    runner.script() = {
        "SET TERM ^ ;",
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 30000000) DO I = I + 1; END^",
        "SELECT 1 FROM RDB$DATABASE^",
    };
    try {
        runner.run(killer);
        ADD_FAILURE() << "the run ended normally";
    } catch (const DbError& error) {
        EXPECT_NE(std::string(error.what()).find("shutdown"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(killer.errors.empty());
}

} // namespace

namespace {

// A NUL inside a statement never cuts it: the engine reads a statement only up to a NUL, whatever
// length it is given, and would delete every row here. The statement fails whole, as a statement
// of the script, and the NUL of a line after the last terminator takes the appended version mark
// with it instead of cutting it.
TEST_F(ScriptRunnerTest, AStatementHoldingANulFailsWholeAndRunsNothing) {
    ASSERT_TRUE(run({"CREATE TABLE T (ID INTEGER);", "INSERT INTO T VALUES (1);",
                     "INSERT INTO T VALUES (2);", "INSERT INTO T VALUES (3);"}));
    connection.commit();
    const std::vector<std::string> scripts[] = {
        {std::string("DELETE FROM T\0 WHERE ID = 2;", 28)},
        {"DELETE FROM T WHERE ID = 2;", std::string("\0", 1), " ", "DELETE FROM T;"},
    };
    for (const std::vector<std::string>& script : scripts) {
        Recorder fresh;
        runner.script() = script;
        EXPECT_FALSE(runner.run(fresh));
        EXPECT_EQ(runner.errorCount(), 1);
        ASSERT_EQ(fresh.errors.size(), 1u);
        EXPECT_NE(fresh.errors[0].first.find("NUL"), std::string::npos) << fresh.errors[0].first;
        connection.rollback();
        EXPECT_EQ(committed("SELECT ID FROM T ORDER BY ID"),
                  (std::vector<std::string>{"1", "2", "3"}));
    }
}

// A line rewritten from a statement that merely holds the words SET TERM stops the script as a bad
// command, as the engine's tool stops, instead of changing the terminator and dropping the rest.
TEST_F(ScriptRunnerTest, TextAfterANewTerminatorStopsTheScript) {
    ASSERT_TRUE(
        run({"CREATE TABLE T (ID INTEGER, TERMINAL INTEGER);", "INSERT INTO T VALUES (1, 0);"}));
    connection.commit();
    EXPECT_FALSE(
        run({"SET CMDSEP  SET TERMINAL = 7 WHERE ID = 1;", "INSERT INTO T VALUES (2, 0);"}));
    EXPECT_EQ(runner.errorCount(), 1);
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_NE(events.errors[0].first.find("Expected end of statement"), std::string::npos)
        << events.errors[0].first;
    connection.commit();
    EXPECT_EQ(committed("SELECT ID FROM T"), (std::vector<std::string>{"1"}));
}

// A row that a second connection changed and has not committed: after the lock wait the run
// raises a lock conflict, not a script error, and reports nothing.
TEST_F(ScriptRunnerTest, ARowLockedElsewhereIsRaisedAsALockConflict) {
    ASSERT_TRUE(run({"CREATE TABLE T (ID INTEGER, N INTEGER);", "INSERT INTO T VALUES (1, 0);"}));
    connection.commit();
    FirebirdConnection other(localParams(database));
    other.open();
    other.execute("UPDATE T SET N = 5 WHERE ID = 1");

    runner.script() = {"INSERT INTO T VALUES (2, 0);", "UPDATE T SET N = 7 WHERE ID = 1;",
                       "INSERT INTO T VALUES (3, 0);"};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(runner.run(events), db::LockConflict);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(events.errors.empty());
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the lock was waited for a minute";
    // The window kept painting while the lock was waited for.
    EXPECT_GE(events.responsiveCalls, 10);
    connection.rollback();
    other.rollback();
    EXPECT_EQ(committed("SELECT ID FROM T ORDER BY ID"), (std::vector<std::string>{"1"}));
}

} // namespace
