// The script update of the local databases against a real script server (the private MariaDB of
// the test run) and real Firebird databases (embedded engine, one file per test).
#include "scripts/ScriptUpdate.h"
#include "MariadbFixturePort.h"
#include "scripts/ScriptConnections.h"
#include "servicefile/ServiceFileStep.h"

#include "ScratchFolder.h"
#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "db/ScriptRunner.h"
#include "db/SqlQuote.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Settings for the test run's MariaDB server, whose port the fixture reports at run time; only the
// database name changes per test.
db::ParamList serverParams(const std::string& database) {
    return {"Database=" + database,
            std::string("User_Name=") + DAU_MARIADB_USER,
            std::string("Password=") + DAU_MARIADB_PASSWORD,
            "Server=127.0.0.1",
            "DriverID=MySQL",
            "Port=" + mariadbFixturePort()};
}

// The local side ScriptConnections must hold before a run, with the database left empty; run()
// checks it.
db::ParamList localParams() {
    return {"Database=",       "DriverID=IB",  "User_Name=root",
            "Password=847305", "SQLDialect=1", "PageSize=4096"};
}

// One row of the server's scripts table; liberado defaults to S, the value the pending queries
// select.
struct StoredScript {
    std::string programa;
    std::string versao;
    std::string texto;
    std::string liberado = "S";
};

// The windows around the run, answered by the test: what was shown is recorded.
class RecordingUi : public scripts::ScriptUpdateUi {
  public:
    // Filled by the test before run(): the entries shown as ticked or not, the alias map keyed in
    // upper case, and the folder reports go into.
    std::vector<scripts::DatabaseEntry> entries;
    std::map<std::string, std::string> aliases;
    std::string reportFolder_;

    // Everything from here on records, in call order, what the update showed or asked, for the
    // checks after run().
    std::vector<int> progress;
    std::vector<std::string> messages;
    std::vector<std::string> aliasesWithoutLocation;
    std::vector<std::string> notices;
    std::vector<int> waits;
    int serviceSteps = 0;
    std::vector<std::string> aliasLookups;
    std::vector<std::string> inUse;
    int responsiveCalls = 0;

    std::vector<scripts::DatabaseEntry> databaseEntries() override { return entries; }
    // An alias absent from the map answers an empty string, which the update treats as an alias
    // without a location.
    std::string aliasLocation(const std::string& upperAlias) override {
        aliasLookups.push_back(upperAlias);
        const auto found = aliases.find(upperAlias);
        return found == aliases.end() ? std::string() : found->second;
    }
    std::string reportFolder() override { return reportFolder_; }
    void setProgress(int position) override { progress.push_back(position); }
    // Counted, so a test can show the window was kept painting during long waits.
    void keepResponsive() override { ++responsiveCalls; }
    void message(const std::string& localText) override { messages.push_back(localText); }
    void aliasWithoutLocation(const std::string& alias) override {
        aliasesWithoutLocation.push_back(alias);
    }
    void databaseInUse(const std::string& database, const std::string& engineText) override {
        inUse.push_back(database + "|" + engineText);
    }
    void scriptErrorNotice(const std::string& reportName,
                           const scripts::ReportWrite& written) override {
        // A missing problem is written as empty text, so the notice line ends right after the
        // separator.
        const std::string problem = written.problem.value_or(std::string());
        notices.push_back(reportName + "|" + problem);
        // A child process tells its parent what it showed.
        std::cerr << "NOTICE:" << reportName << "|" << problem << std::endl;
        std::cerr << "ONDISK:" << written.onDisk << std::endl;
    }
    // Records the pause asked for, without sleeping.
    void wait(int milliseconds) override { waits.push_back(milliseconds); }
    // The service-file step's user side: the step finds no service file in these databases.
    void mensagem(const std::string& text) override { messages.push_back(text); }
    // Answers false to every download request.
    bool baixar(const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    // What the window does with a failed script: the program ends.
    [[noreturn]] void endProgram(int code) {
        // Written after any notice; the death-test patterns match these lines to check the notice
        // came first and the exit code.
        std::cerr << "RESPONSIVE:" << responsiveCalls << std::endl;
        std::cerr << "END:" << code << std::endl;
        std::fflush(nullptr);
        std::exit(code);
    }
};

class ScriptUpdate : public testing::Test {
  protected:
    // Each test gets its own server database, su_ plus the test name, dropped and made again so
    // rows from an earlier run never count; the key (programa, versao) rejects a second row for
    // the same version of a program.
    void SetUp() override {
        ASSERT_FALSE(mariadbFixturePort().empty()) << "the MariaDB fixture wrote no port";
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        database = "su_" + name;
        db::MysqlConnection admin(serverParams("mssistema"));
        admin.open();
        admin.execute("DROP DATABASE IF EXISTS " + database);
        admin.execute("CREATE DATABASE " + database);
        admin.execute("CREATE TABLE " + database +
                      ".scripts (programa VARCHAR(20) NOT NULL, versao VARCHAR(10) NOT NULL, "
                      "texto LONGBLOB NOT NULL, liberado CHAR(1), data DATETIME, "
                      "PRIMARY KEY (programa, versao))");
        // Reports go to the scratch folder so the checks can find them there.
        ui.reportFolder_ = folder.path();
    }

    // Every value goes through sqlQuote, so a script text holding quotes, such as O''Brien,
    // reaches the server as written.
    void store(const std::vector<StoredScript>& rows) {
        db::MysqlConnection server(serverParams(database));
        server.open();
        for (const StoredScript& row : rows) {
            server.execute(
                "INSERT INTO scripts (programa, versao, texto, liberado, data) VALUES (" +
                db::sqlQuote(row.programa) + ", " + db::sqlQuote(row.versao) + ", " +
                db::sqlQuote(row.texto) + ", " + db::sqlQuote(row.liberado) + ", NOW())");
        }
    }

    // A new dialect 1 database file; `versao` rows go into a VERSAO table unless empty.
    std::string makeDatabase(const std::string& file, const std::vector<std::string>& versao,
                             bool withTable = true) {
        // withTable false leaves the file without a VERSAO table, so the update itself must create
        // it.
        const std::string path = folder.file(file);
        db::FirebirdConnection::createDatabase("", path, "root", "847305");
        if (withTable) {
            db::FirebirdConnection local({"Database=" + path, "User_Name=root", "Password=847305"});
            local.open();
            local.execute("CREATE TABLE VERSAO (VERSAO VARCHAR(10), CAMINHO_SERVICO VARCHAR(200))");
            // The table is committed before the inserts that use it.
            local.commit();
            for (const std::string& v : versao) {
                local.execute("INSERT INTO VERSAO (VERSAO) VALUES (" + db::sqlQuote(v) + ")");
            }
            local.close();
        }
        return path;
    }

    // A fresh connection per read, so it sees only what the update committed.
    static db::ResultSet read(const std::string& path, const std::string& sql) {
        db::FirebirdConnection local({"Database=" + path, "User_Name=root", "Password=847305"});
        local.open();
        return local.query(sql);
    }

    static std::string version(const std::string& path) {
        const db::ResultSet rows = read(path, "SELECT VERSAO FROM VERSAO");
        // A VERSAO table without rows reads as <no row>, which no stored version text looks like.
        return rows.empty() ? "<no row>" : rows.value(0, "VERSAO");
    }

    // True when every ticked database was brought up to date; a failed script ends the process
    // as the window ends it. The real service-file step runs after each database, counted.
    bool run() {
        // The remote settings are copied entry by entry over the defaults; the local side is only
        // checked against localParams.
        scripts::ScriptConnections connections;
        const db::ParamList server = serverParams(database);
        for (std::size_t i = 0; i < server.entries().size(); ++i)
            connections.remote.params().set(i, server.at(i));
        EXPECT_EQ(connections.local.params().entries(), localParams().entries());
        // The remote side is opened before runScriptUpdate is called; the step lambda checks it is
        // still open.
        connections.remote.open();
        const scripts::ScriptUpdateOutcome outcome = scripts::runScriptUpdate(
            ui, connections,
            [this](db::FirebirdConnection& local, db::MysqlConnection& remote,
                   servicefile::ServiceFileUser& user) {
                // Both connections must be open when the step runs; each call is counted, then the
                // real service-file step runs.
                EXPECT_TRUE(local.isOpen());
                EXPECT_TRUE(remote.isOpen());
                ++ui.serviceSteps;
                servicefile::servicoArquivo(local, remote, user);
            });
        // Does what the window does: a failed script ends the process with kScriptFailureExitCode,
        // which the death tests expect to be 2.
        if (outcome == scripts::ScriptUpdateOutcome::ScriptFailed)
            ui.endProgram(scripts::kScriptFailureExitCode);
        return outcome == scripts::ScriptUpdateOutcome::Completed;
    }

    ScratchFolder folder;
    std::string database;
    RecordingUi ui;
};

// The three script texts use CR LF, a SET TERM block ending in COMMIT WORK, and LF-only endings,
// so each line-break form reaches the run.
const char* const createAndFill =
    "CREATE TABLE CLIENTE (ID INTEGER NOT NULL, NOME VARCHAR(40));\r\n"
    "INSERT INTO CLIENTE VALUES (1, 'Ana');\r\n"
    "INSERT INTO CLIENTE VALUES (2, 'O''Brien');\r\n";
const char* const procedure = "SET TERM ^ ;\r\n"
                              "CREATE PROCEDURE CONTA RETURNS (N INTEGER) AS\r\n"
                              "BEGIN\r\n"
                              "  SELECT COUNT(*) FROM CLIENTE INTO :N;\r\n"
                              "  SUSPEND;\r\n"
                              "END^\r\n"
                              "SET TERM ; ^\r\n"
                              "COMMIT WORK;\r\n";
const char* const addColumn = "ALTER TABLE CLIENTE ADD CIDADE VARCHAR(30);\n"
                              "UPDATE CLIENTE SET CIDADE = 'Recife';\n";

} // namespace

TEST_F(ScriptUpdate, NoTickedDatabaseEndsAtOnce) {
    // Nothing ticked: the run completes at once, looks up no alias, reports no progress and runs
    // no service step.
    ui.entries = {{"DADOS", false}, {"/nada/base.fdb", false}};
    EXPECT_TRUE(run());
    EXPECT_EQ(ui.serviceSteps, 0);
    EXPECT_TRUE(ui.aliasLookups.empty());
    EXPECT_TRUE(ui.progress.empty());
}

TEST_F(ScriptUpdate, CreatesVersaoAndRunsTheReleasedScriptsInVersionOrder) {
    // Stored out of order; only FISCAL rows with liberado S and a version above the local one run,
    // so 00015 (not released) and the ESTOQUE row never do.
    store({{"FISCAL", "0003", addColumn},
           {"FISCAL", "0001", createAndFill},
           {"FISCAL", "0002", procedure},
           {"FISCAL", "00015", "DROP TABLE CLIENTE;", "N"},
           {"ESTOQUE", "0002a", "DROP TABLE CLIENTE;"}});
    // No VERSAO table: the update creates it and starts from version 0, so all three released
    // scripts are pending.
    const std::string path = makeDatabase("base.fdb", {}, false);
    ui.entries = {{path, true}};

    EXPECT_TRUE(run());

    EXPECT_EQ(version(path), "0003");
    const db::ResultSet rows = read(path, "SELECT ID, NOME, CIDADE FROM CLIENTE ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.value(1, "NOME"), "O'Brien");
    EXPECT_EQ(rows.value(1, "CIDADE"), "Recife");
    EXPECT_EQ(read(path, "SELECT N FROM CONTA").value(0, "N"), "2");
    // Three pending: 1/3 gives 33, 2/3 gives 67, 3/3 gives 100, then one more 100 once the
    // database is done.
    EXPECT_EQ(ui.progress, (std::vector<int>{33, 67, 100, 100}));
    EXPECT_EQ(ui.serviceSteps, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.notices.empty());
}

TEST_F(ScriptUpdate, VersionsCompareAsTextAndOnlyNewerOnesRun) {
    // Versions compare as text: '10' < '9' < '91', so from local 9 only 91 runs and the table DEZ
    // never appears.
    store({{"FISCAL", "10", "CREATE TABLE DEZ (A INTEGER);"},
           {"FISCAL", "9", "CREATE TABLE NOVE (A INTEGER);"},
           {"FISCAL", "91", "CREATE TABLE NOVENTA_E_UM (A INTEGER);"}});
    const std::string path = makeDatabase("base.fdb", {"9"});
    ui.entries = {{path, true}};

    EXPECT_TRUE(run());

    EXPECT_EQ(version(path), "91");
    const db::ResultSet tables =
        read(path, "SELECT TRIM(RDB$RELATION_NAME) R FROM RDB$RELATIONS WHERE "
                   "RDB$SYSTEM_FLAG = 0 ORDER BY 1");
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables.value(0, "R"), "NOVENTA_E_UM");
    EXPECT_EQ(tables.value(1, "R"), "VERSAO");
    // One pending script: 1/1 gives 100, then the closing 100.
    EXPECT_EQ(ui.progress, (std::vector<int>{100, 100}));
}

// The table exists but has no row: every script runs, and the version update changes no row, so
// nothing is recorded.
TEST_F(ScriptUpdate, VersaoWithoutRowsRunsEveryScriptAndRecordsNothing) {
    store({{"FISCAL", "0001", "CREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES (1);"},
           {"FISCAL", "0002", "INSERT INTO T VALUES (2);"}});
    const std::string path = makeDatabase("base.fdb", {});
    ui.entries = {{path, true}};

    EXPECT_TRUE(run());
    EXPECT_EQ(version(path), "<no row>");
    EXPECT_EQ(read(path, "SELECT COUNT(*) C FROM T").value(0, "C"), "2");
}

// With nothing pending the closing progress of 100 and the service step still come.
TEST_F(ScriptUpdate, NoPendingScriptStillRunsTheServiceStep) {
    store({{"FISCAL", "0001", "CREATE TABLE T (A INTEGER);"}});
    const std::string path = makeDatabase("base.fdb", {"0001"});
    ui.entries = {{path, true}};

    EXPECT_TRUE(run());
    EXPECT_EQ(version(path), "0001");
    EXPECT_EQ(ui.progress, (std::vector<int>{100}));
    EXPECT_EQ(ui.serviceSteps, 1);
}

TEST_F(ScriptUpdate, EntriesArePathsOrAliasesAndAnUnknownAliasIsSkipped) {
    store({{"FISCAL", "0001", "CREATE TABLE T (A INTEGER);"}});
    const std::string byPath = makeDatabase("loja.fdb", {"0"});
    const std::string byAlias = makeDatabase("matriz.gdb", {"0"});
    ui.aliases = {{"MATRIZ", byAlias}};
    // A lower-case ".fdb" with blanks around is a path; "Matriz" is looked up upper-cased.
    ui.entries = {{"Sumida", true}, {"  " + byPath + " ", true}, {"Matriz", true}};

    // A ticked database left out is no update done: the run ends with errors.
    EXPECT_FALSE(run());
    EXPECT_TRUE(ui.messages.empty());

    // Only entries that are not paths are looked up, in upper case; the .fdb entry goes straight
    // to its file.
    EXPECT_EQ(ui.aliasLookups, (std::vector<std::string>{"SUMIDA", "MATRIZ"}));
    // The missing alias is shown in its own spelling, not upper-cased.
    EXPECT_EQ(ui.aliasesWithoutLocation, (std::vector<std::string>{"Sumida"}));
    EXPECT_EQ(version(byPath), "0001");
    EXPECT_EQ(version(byAlias), "0001");
    // The skipped alias gets no service step; each updated database gets one.
    EXPECT_EQ(ui.serviceSteps, 2);
}

// A missing file gives one message and stops the run: the later database keeps version 0 and no
// service step runs.
TEST_F(ScriptUpdate, ADatabaseThatCannotBeOpenedStopsTheRun) {
    store({{"FISCAL", "0001", "CREATE TABLE T (A INTEGER);"}});
    const std::string later = makeDatabase("later.fdb", {"0"});
    ui.entries = {{folder.file("missing.fdb"), true}, {later, true}};

    EXPECT_FALSE(run());

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(ui.messages[0].empty());
    EXPECT_EQ(version(later), "0");
    EXPECT_EQ(ui.serviceSteps, 0);
}

TEST_F(ScriptUpdate, TheSecondOfThreeFailingIsReportedRecordedAndEndsWithCode2) {
    // The fast style runs the block in a forked child; the parent then reads the file the child
    // left behind.
    GTEST_FLAG_SET(death_test_style, "fast");
    // 0002 fails at its third statement: row 2 before it stays, row 4 after it never runs, and
    // with the report written the version still reaches 0002, so 0003 is not tried.
    store({{"FISCAL", "0001", "CREATE TABLE T (A INTEGER);\r\nINSERT INTO T VALUES (1);"},
           {"FISCAL", "0002",
            "INSERT INTO T VALUES (2);\r\nSET TERM ^ ;\r\nINSERT INTO NADA VALUES (3)^\r\n"
            "INSERT INTO T VALUES (4)^\r\nSET TERM ; ^\r\n"},
           {"FISCAL", "0003", "INSERT INTO T VALUES (5);"}});
    const std::string path = folder.file("base.fdb");
    ui.entries = {{path, true}};

    // The database is made in the child, so that the engine is loaded there only.
    EXPECT_EXIT(
        {
            makeDatabase("base.fdb", {"0"});
            run();
        },
        testing::ExitedWithCode(2), "NOTICE:.*SCRIPT_ERRO_DT_.*\\|\n(.|\n)*END:2");

    EXPECT_EQ(version(path), "0002");
    const db::ResultSet rows = read(path, "SELECT A FROM T ORDER BY A");
    ASSERT_EQ(rows.size(), 2u); // 1 from the first script, 2 from the failed one; never 4 or 5
    EXPECT_EQ(rows.value(0, "A"), "1");
    EXPECT_EQ(rows.value(1, "A"), "2");

    std::vector<std::filesystem::path> reports;
    for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        if (file.path().filename().string().rfind("SCRIPT_ERRO_DT_", 0) == 0) {
            reports.push_back(file.path());
        }
    }
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = reports[0].filename().string();
    // The entry is the database path with its slashes made underscores, so the name holds F-_ and
    // ends in _base.fdb.TXT.
    EXPECT_NE(name.find(" F-_"), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - 13), "_base.fdb.TXT");

    std::ifstream in(reports[0], std::ios::binary);
    const std::string report(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(report.rfind("/* ERRO: \r\n \r\n", 0), 0u) << report;
    EXPECT_NE(report.find("NADA"), std::string::npos) << "the engine's text names the table";
    // After the engine's text, the report gives the error count and a note that definitions run
    // before the error stay in the database, then closes the comment block.
    EXPECT_NE(report.find(" Erros: 1\r\nObs.: as definicoes (CREATE, ALTER, DROP ...) que rodaram "
                          "antes do erro ja estao gravadas na base: o script nao e "
                          "tudo-ou-nada.\r\n \r\n.....  */\r\n \r\n"),
              std::string::npos)
        << report;
    // The report ends with the script as run: SET TERM restored from SET CMDSEP, hence the two
    // spaces, then a blank line and the version update that closes the script.
    const std::string script = "INSERT INTO T VALUES (2);\r\nSET TERM  ^ ;\r\n"
                               "INSERT INTO NADA VALUES (3)^\r\nINSERT INTO T VALUES (4)^\r\n"
                               "SET TERM  ; ^\r\n \r\nupdate versao set versao='0002';\r\n";
    EXPECT_EQ(report.substr(report.size() - script.size()), script) << report;
}

namespace {

// T (ID, N) with the rows 1 and 2; N = 0.
const char* const twoRows = "CREATE TABLE T (ID INTEGER, N INTEGER);\r\n"
                            "INSERT INTO T VALUES (1, 0);\r\nINSERT INTO T VALUES (2, 0);\r\n";

// Reports are found by their fixed name prefix; the database files in the same folder are passed
// over.
std::vector<std::filesystem::path> reportsIn(const std::string& folder) {
    std::vector<std::filesystem::path> reports;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (file.path().filename().string().rfind("SCRIPT_ERRO_DT_", 0) == 0) {
            reports.push_back(file.path());
        }
    }
    return reports;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Flattens rows as values joined by spaces with | after each row, so a whole table compares as one
// string.
std::string rowsOf(const db::ResultSet& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (const std::string& column : rows.columns()) {
            text += rows.value(i, column) + " ";
        }
        text += "| ";
    }
    return text;
}

} // namespace

// A NUL in a statement: the engine would read only the text before it and delete every row. The
// statement fails whole as a script error, reported, with nothing of it run.
TEST_F(ScriptUpdate, AStatementHoldingANulFailsTheScriptWhole) {
    GTEST_FLAG_SET(death_test_style, "fast");
    store({{"FISCAL", "0001", twoRows},
           {"FISCAL", "0002", std::string("DELETE FROM T\0 WHERE ID = 2;\r\n", 30)}});
    const std::string path = folder.file("base.fdb");
    ui.entries = {{path, true}};

    EXPECT_EXIT(
        {
            makeDatabase("base.fdb", {"0"});
            run();
        },
        testing::ExitedWithCode(2), "NOTICE:.*SCRIPT_ERRO_DT_.*\\|\n(.|\n)*END:2");

    // Both rows remain: the DELETE never reached the engine, not even cut short at the NUL.
    EXPECT_EQ(rowsOf(read(path, "SELECT ID FROM T ORDER BY ID")), "1 | 2 | ");
    // The report was written, so the failed version is marked.
    EXPECT_EQ(version(path), "0002");
    const std::vector<std::filesystem::path> reports = reportsIn(folder.path());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(fileText(reports[0]).find("NUL byte"), std::string::npos) << fileText(reports[0]);
}

// A statement that merely holds the words SET TERM is rewritten into a terminator change, which
// must stop the script with its report (the engine's tool fails on it too), not drop the update
// and pass the version. The database's path is so long that the report's name had to be cut.
TEST_F(ScriptUpdate, ASetTermLineThatIsNoTerminatorChangeFailsTheScript) {
    GTEST_FLAG_SET(death_test_style, "fast");
    store({{"FISCAL", "0001",
            "CREATE TABLE T (ID INTEGER, TERMINAL INTEGER);\r\nINSERT INTO T VALUES (1, 0);\r\n"
            "INSERT INTO T VALUES (2, 0);\r\n"},
           {"FISCAL", "0002", "UPDATE T SET TERMINAL = 7 WHERE ID = 1;\r\n"},
           {"FISCAL", "0003", "UPDATE T SET TERMINAL = 8;\r\n"}});
    std::string sub = "sub";
    // The sub folder grows by -longo until the database path reaches 234 bytes, so the report's
    // name must be cut.
    while (folder.file(sub + "/base.fdb").size() < 234) {
        sub += "-longo";
    }
    std::filesystem::create_directories(folder.file(sub));
    const std::string path = folder.file(sub + "/base.fdb");
    ui.entries = {{path, true}};

    EXPECT_EXIT(
        {
            makeDatabase(sub + "/base.fdb", {"0"});
            run();
        },
        testing::ExitedWithCode(2), "NOTICE:.*SCRIPT_ERRO_DT_.*\\|\nONDISK:1\n(.|\n)*END:2");

    // No row changed: the update in 0002 never ran and 0003 was not reached, yet 0002 is marked.
    EXPECT_EQ(rowsOf(read(path, "SELECT ID, TERMINAL FROM T ORDER BY ID")), "1 0 | 2 0 | ");
    EXPECT_EQ(version(path), "0002");
    const std::vector<std::filesystem::path> reports = reportsIn(folder.path());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_LE(reports[0].filename().string().size(), 255u);
    const std::string report = fileText(reports[0]);
    EXPECT_NE(report.find("Expected end of statement after the new terminator SET"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("SET TERM  SET TERMINAL = 7 WHERE ID = 1;"), std::string::npos) << report;
}

// A commit the engine refuses (here a rule checked at commit by a database trigger) fails the
// script: its work is undone, it is reported, and the run ends with code 2, never "sucesso".
TEST_F(ScriptUpdate, ACommitThatFailsFailsTheScript) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // 0001 adds a trigger run at commit that raises PROIBIDO when a row with ID 99 exists; 0002
    // inserts 3 and 99, so its statements pass and only its commit fails.
    store({{"FISCAL", "0001",
            std::string(twoRows) +
                "CREATE EXCEPTION PROIBIDO 'ID 99 proibido';\r\n"
                "SET TERM ^ ;\r\n"
                "CREATE TRIGGER CHECA_NO_COMMIT ON TRANSACTION COMMIT AS\r\n"
                "BEGIN\r\n"
                "  IF (EXISTS(SELECT 1 FROM T WHERE ID = 99)) THEN EXCEPTION PROIBIDO;\r\n"
                "END^\r\n"
                "SET TERM ; ^\r\n"},
           {"FISCAL", "0002", "INSERT INTO T VALUES (3, 0);\r\nINSERT INTO T VALUES (99, 0);\r\n"},
           {"FISCAL", "0003", "INSERT INTO T VALUES (4, 0);\r\n"}});
    const std::string path = folder.file("base.fdb");
    ui.entries = {{path, true}};

    EXPECT_EXIT(
        {
            makeDatabase("base.fdb", {"0"});
            run();
        },
        testing::ExitedWithCode(2), "NOTICE:.*SCRIPT_ERRO_DT_.*\\|\n(.|\n)*END:2");

    // Row 3 is gone too: the whole script's work is undone, not only the row that broke the rule.
    EXPECT_EQ(rowsOf(read(path, "SELECT ID, N FROM T ORDER BY ID")), "1 0 | 2 0 | ");
    EXPECT_EQ(version(path), "0002");
    const std::vector<std::filesystem::path> reports = reportsIn(folder.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = fileText(reports[0]);
    // The report names the failed commit and carries the engine's exception text.
    EXPECT_NE(report.find("o commit falhou"), std::string::npos) << report;
    EXPECT_NE(report.find("ID 99 proibido"), std::string::npos) << report;
}

// A report that cannot be made at all (its folder is gone): the failed script is not passed for
// good. Its version stays unmarked and its work is undone, so the next run meets it again.
TEST_F(ScriptUpdate, WithoutAReportTheFailedVersionIsNotMarked) {
    GTEST_FLAG_SET(death_test_style, "fast");
    store({{"FISCAL", "0001", twoRows},
           {"FISCAL", "0002", "INSERT INTO T VALUES (3, 0);\r\nINSERT INTO NADA VALUES (1);\r\n"}});
    const std::string path = folder.file("base.fdb");
    ui.entries = {{path, true}};
    // A report folder that does not exist makes the report impossible to create.
    ui.reportFolder_ = folder.file("sumiu");

    // The notice must carry a problem about creating the file, and ONDISK:0.
    EXPECT_EXIT(
        {
            makeDatabase("base.fdb", {"0"});
            run();
        },
        testing::ExitedWithCode(2),
        "NOTICE:.*SCRIPT_ERRO_DT_.*\\|.*criar o arquivo.*\nONDISK:0\n(.|\n)*END:2");

    // Version stays 0001 and row 3 from 0002 is undone, so a later run meets 0002 again.
    EXPECT_EQ(version(path), "0001");
    EXPECT_EQ(rowsOf(read(path, "SELECT ID FROM T ORDER BY ID")), "1 | 2 | ");
}

// A row that another program changed and keeps uncommitted is not the script's fault: its work
// is undone, its version not marked, nothing reported, the user told, and the run ends with
// errors without going on to the next database.
TEST_F(ScriptUpdate, ARowLockedByAnotherProgramIsNoScriptError) {
    // The script inserts a row, then updates every row; the other connection below holds row 2
    // changed and uncommitted, so the update meets a lock.
    store({{"FISCAL", "0001", "INSERT INTO T VALUES (3, 0);\r\nUPDATE T SET N = 5;\r\n"}});
    const std::string path = makeDatabase("base.fdb", {"0"});
    const std::string later = makeDatabase("later.fdb", {"0"});
    ui.entries = {{path, true}, {later, true}};
    {
        db::FirebirdConnection local({"Database=" + path, "User_Name=root", "Password=847305"});
        local.open();
        local.execute("CREATE TABLE T (ID INTEGER, N INTEGER)");
        local.commit();
        local.execute("INSERT INTO T VALUES (1, 0)");
        local.execute("INSERT INTO T VALUES (2, 0)");
        local.close();
    }
    // Opened outside the run and kept open until after it, so the lock lasts the whole run.
    db::FirebirdConnection other({"Database=" + path, "User_Name=root", "Password=847305"});
    other.open();
    other.execute("UPDATE T SET N = 1 WHERE ID = 2");

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run());
    // The lock wait is bounded: the run gives up within 30 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    other.rollback();
    other.close();

    ASSERT_EQ(ui.inUse.size(), 1u);
    EXPECT_EQ(ui.inUse[0].rfind(path + "|", 0), 0u) << ui.inUse[0];
    EXPECT_TRUE(ui.notices.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(reportsIn(folder.path()).empty());
    // At least ten keepResponsive calls show the wait let the window paint instead of blocking.
    EXPECT_GE(ui.responsiveCalls, 10) << "the window did not paint while the lock was waited for";
    EXPECT_EQ(version(path), "0");
    EXPECT_EQ(rowsOf(read(path, "SELECT ID, N FROM T ORDER BY ID")), "1 0 | 2 0 | ");
    // The second database is never reached.
    EXPECT_EQ(version(later), "0");
    EXPECT_EQ(ui.serviceSteps, 0);
}

// The failure path's own version mark meets a VERSAO row that another program holds: it is waited
// for with the window painting, and given up, so the version stays unmarked.
TEST_F(ScriptUpdate, TheFailurePathWaitsForALockWithTheWindowPainting) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // The only script fails at once, so the failure path tries to mark 0001 while another
    // connection holds the VERSAO row.
    store({{"FISCAL", "0001", "INSERT INTO NADA VALUES (1);\r\n"}});
    const std::string path = folder.file("base.fdb");
    ui.entries = {{path, true}};

    // RESPONSIVE needs two or more digits, that is at least ten calls, before END:2.
    EXPECT_EXIT(
        {
            makeDatabase("base.fdb", {"0"});
            db::FirebirdConnection other({"Database=" + path, "User_Name=root", "Password=847305"});
            other.open();
            other.execute("UPDATE VERSAO SET VERSAO = 'outro'");
            run();
        },
        testing::ExitedWithCode(2), "NOTICE:(.|\n)*RESPONSIVE:([1-9][0-9]+)\nEND:2");

    // The mark was given up: once the child and its other connection are gone, VERSAO still reads
    // 0, and the report was written.
    EXPECT_EQ(version(path), "0");
    EXPECT_EQ(reportsIn(folder.path()).size(), 1u);
}
