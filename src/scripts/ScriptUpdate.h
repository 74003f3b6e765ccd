// The script update of the ticked local databases: each is brought to the newest released script
// level of the script server, one script at a time in version order, with the version recorded in
// the database's VERSAO table. The first failing script is saved to a report, shown, recorded as
// applied, and ends the program with exit code 2. Data definitions are committed as they run, so
// a script is not all-or-nothing: a script that fails or is cut off keeps the definitions made
// before that point.
#pragma once

#include "db/ScriptRunner.h"
#include "scripts/FailureReport.h"

#include <string>
#include <vector>

namespace db {
class FirebirdConnection;
class MysqlConnection;
} // namespace db

namespace scripts {

// One line of the main window's database list: an alias or a database file path.
struct DatabaseEntry {
    std::string text;
    bool checked = false;
};

// What the script update needs from the windows around it.
class ScriptUpdateUi {
  public:
    virtual ~ScriptUpdateUi() = default;
    // The main window's database list, first line first.
    virtual std::vector<DatabaseEntry> databaseEntries() = 0;
    // Database location ("SERVER NAME") of an alias, empty when unknown.
    virtual std::string aliasLocation(const std::string& upperAlias) = 0;
    // Folder where failure reports go.
    virtual std::string pathInicio() = 0;
    // Sets the progress bar and repaints it.
    virtual void setProgress(int position) = 0;
    // Lets the windows paint while work goes on.
    virtual void keepResponsive() = 0;
    // A plain message box with a text in the system's code page (an engine's error text).
    virtual void message(const std::string& localText) = 0;
    // Tells that `alias` names no database location, so its database is left as it is.
    virtual void aliasWithoutLocation(const std::string& alias) = 0;
    // Tells that the scripts of `database` (an alias or path) were not applied because another
    // program holds what they change; `engineText` (system code page) is the engine's text.
    virtual void databaseInUse(const std::string& database, const std::string& engineText) = 0;
    // The script-error notice naming the report (system code page) and how writing it went.
    // Returns when the user has closed it.
    virtual void scriptErrorNotice(const std::string& reportName, const ReportWrite& written) = 0;
    // A fixed wait that blocks on purpose.
    virtual void wait(int milliseconds) = 0;
    // Service file distribution for the database in hand (both connections open).
    virtual void serviceFileStep() = 0;
    // Ends the program at once.
    [[noreturn]] virtual void endProgram(int code) = 0;
};

// The window fields the update writes, kept where the window shows them.
struct ScriptFields {
    std::string& tipo;
    std::string& vmsg;
    std::string& vmsg1;
    std::string& vmsg2;
};

// The two connections and the runner the update works through.
struct ScriptConnections {
    db::MysqlConnection& remote;
    db::FirebirdConnection& local;
    db::ScriptRunner& runner;
};

// Runs the update of every ticked database. Returns true when every ticked database was brought
// up to date; false when one was skipped (an alias without a location, the others are still
// updated), when another program held what a script changes (`ui.databaseInUse`; the script's
// open work is rolled back, its version not marked, and the run ends there), or when a step
// around the scripts failed (its text shown with `ui.message`), which ends the run with nothing
// further applied. A failing script does not return (`ui.endProgram(2)`).
bool runScriptUpdate(ScriptUpdateUi& ui, ScriptFields fields, ScriptConnections connections);

// Rewrites the runner's script (see prepareScriptLines) and runs it; true when it ran without
// errors. Errors the runner raises go to the caller.
bool PREPARA_SCRIPT(db::ScriptRunner& runner, db::ScriptRunnerEvents& events);

// Saves the runner's script with `message` to a report, shows the script-error notice with the
// report's name and waits a second. Returns whether a report lies on disk (whole or in part).
bool SALVA_ERRO_SCRIPT(ScriptUpdateUi& ui, db::ScriptRunner& runner, const std::string& entry,
                       const std::string& message);

} // namespace scripts
