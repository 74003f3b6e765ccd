// The script runner against the engine's own command-line tool: each script of the corpus is
// applied to one fresh database by the runner and to another by isql-fb; both databases must then
// hold the same definitions and rows. A run against another engine names that engine's isql in
// DAU_TEST_ISQL, so each engine is compared with its own tool.
#include "ScratchFolder.h"
#include "db/FirebirdConnection.h"
#include "db/ScriptRunner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using db::FirebirdConnection;

namespace {

db::ParamList localParams(const std::string& database) {
    return {"Database=" + database, "DriverID=IB",  "User_Name=root",
            "Password=847305",      "SQLDialect=1", "PageSize=4096"};
}

// Discards console output, answers every prompt with empty text, and gathers each error's full
// text so that a failed run can print why it failed.
class Quiet : public db::ScriptRunnerEvents {
  public:
    void consoleOutput(const std::string&, db::ConsoleKind) override {}
    std::string consoleInput(const std::string&) override { return {}; }
    void error(const std::string&, const std::string& fullText) override { errors += fullText; }
    void keepResponsive() override {}
    std::string errors;
};

// Lines come back without their newline characters; a file that cannot be opened gives an empty
// vector.
std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each row of `sql` as one text line, the rows sorted, under a heading.
std::string rowsText(FirebirdConnection& connection, const std::string& heading,
                     const std::string& sql) {
    db::ResultSet rows = connection.query(sql);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string line;
        for (const std::string& column : rows.columns())
            line += (rows.isNull(i, column) ? "<null>" : rows.value(i, column)) + " | ";
        lines.push_back(line);
    }
    // Sorting makes the text independent of row order, which these queries leave unordered.
    std::sort(lines.begin(), lines.end());
    std::string text = "== " + heading + "\n";
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The user-defined metadata and every row of every table, as text.
std::string databaseText(const std::string& database) {
    FirebirdConnection connection(localParams(database));
    connection.open();
    std::string text;
    // Only objects with system flag 0 are compared, that is, those the scripts defined.
    text +=
        rowsText(connection, "relations",
                 "SELECT RDB$RELATION_NAME, RDB$VIEW_SOURCE, RDB$DESCRIPTION FROM RDB$RELATIONS "
                 "WHERE RDB$SYSTEM_FLAG = 0");
    // Domains whose names start with RDB$ are the ones the engine makes for a column, and their
    // generated names may differ between the two databases. The column's domain is therefore shown
    // empty in that case and by name only for a user domain.
    text += rowsText(
        connection, "columns",
        "SELECT R.RDB$RELATION_NAME, R.RDB$FIELD_NAME, R.RDB$FIELD_POSITION, R.RDB$NULL_FLAG, "
        "R.RDB$DEFAULT_SOURCE, F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
        "CASE WHEN R.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' ELSE R.RDB$FIELD_SOURCE END "
        "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
        "WHERE R.RDB$SYSTEM_FLAG = 0");
    text += rowsText(connection, "domains",
                     "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_LENGTH, RDB$FIELD_SCALE, "
                     "RDB$DEFAULT_SOURCE, RDB$VALIDATION_SOURCE FROM RDB$FIELDS "
                     "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'");
    text += rowsText(connection, "indices",
                     "SELECT RDB$INDEX_NAME, RDB$RELATION_NAME, RDB$UNIQUE_FLAG, "
                     "RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$SYSTEM_FLAG = 0");
    text += rowsText(connection, "procedures",
                     "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                     "WHERE RDB$SYSTEM_FLAG = 0");
    text += rowsText(connection, "triggers",
                     "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
                     "RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE "
                     "FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0");
    text += rowsText(connection, "exceptions",
                     "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS "
                     "WHERE RDB$SYSTEM_FLAG = 0");
    // GEN_ID with a step of 0 reads a generator's current value without moving it. Names are
    // trimmed because the system table stores them padded.
    db::ResultSet generators = connection.query(
        "SELECT TRIM(RDB$GENERATOR_NAME) AS NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0");
    for (std::size_t i = 0; i < generators.size(); ++i) {
        const std::string& name = generators.value(i, "NAME");
        text += rowsText(connection, "generator " + name,
                         "SELECT GEN_ID(" + name + ", 0) FROM RDB$DATABASE");
    }
    // Relations with no view BLR are tables; views are left out because they have no rows of their
    // own.
    db::ResultSet tables =
        connection.query("SELECT TRIM(RDB$RELATION_NAME) AS NAME FROM RDB$RELATIONS "
                         "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL");
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::string& name = tables.value(i, "NAME");
        text += rowsText(connection, "rows of " + name, "SELECT * FROM " + name);
    }
    return text;
}

TEST(IsqlComparisonTest, RunnerAndCommandLineToolBuildTheSameDatabase) {
    const char* engineIsql = std::getenv("DAU_TEST_ISQL");
    // Without DAU_TEST_ISQL, the tool is looked for at the usual Debian path.
    const std::string isql = engineIsql ? engineIsql : "/usr/bin/isql-fb";
    ASSERT_TRUE(std::filesystem::exists(isql))
        << isql << ": scripts/setup installs firebird3.0-utils";
    std::vector<std::string> scripts;
    // The corpus folder comes from the build. Its scripts are sorted so the run order is fixed,
    // and at least three must be present.
    for (const auto& entry : std::filesystem::directory_iterator(DAU_ISQL_CORPUS))
        scripts.push_back(entry.path().string());
    std::sort(scripts.begin(), scripts.end());
    ASSERT_GE(scripts.size(), 3u);

    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        // Each script gets its own scratch folder with two fresh databases, so no state carries
        // over between scripts.
        ScratchFolder folder;
        const std::string byRunner = folder.file("RUNNER.FDB");
        const std::string byTool = folder.file("ISQL.FDB");

        FirebirdConnection::createDatabase("", byRunner, "root", "847305");
        {
            FirebirdConnection connection(localParams(byRunner));
            connection.open();
            // The runner gets the script as lines; run reports false if any statement failed, and
            // the gathered error texts explain which.
            db::ScriptRunner runner(connection);
            runner.script() = fileLines(script);
            Quiet events;
            EXPECT_TRUE(runner.run(events)) << events.errors;
            // Closing commits any work still pending before databaseText opens its own connection.
            connection.close();
        }

        FirebirdConnection::createDatabase("", byTool, "root", "847305");
        const std::string log = folder.file("isql.log");
        // Without -bail the tool goes on after an error, as after a DROP of a missing object.
        const std::string command = isql + " -q -user root -password 847305 -i '" + script + "' '" +
                                    byTool + "' > '" + log + "' 2>&1";
        // Only -1, meaning the command could not be started, is treated as a failure. The tool's
        // own status is not checked, since it goes on past errors; its log is shown when the
        // databases differ.
        int status = std::system(command.c_str());
        ASSERT_NE(status, -1);

        const std::string runnerText = databaseText(byRunner);
        std::string toolOutput;
        for (const std::string& line : fileLines(log))
            toolOutput += line + "\n";
        EXPECT_EQ(runnerText, databaseText(byTool)) << isql << " said:\n" << toolOutput;
        // Guard against two empty databases agreeing.
        EXPECT_NE(runnerText.find("== rows of"), std::string::npos);
    }
}

} // namespace
