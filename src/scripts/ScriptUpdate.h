// The script update of the ticked local databases: each is brought to the newest released script
// level of the script server, one script at a time in version order, with the version recorded in
// the database's VERSAO table. The first failing script is saved to a report, shown, recorded as
// applied, and ends the program with exit code 2. Data definitions are committed as they run, so
// a script is not all-or-nothing: a script that fails or is cut off keeps the definitions made
// before that point.
#pragma once

#include "db/ScriptRunner.h"
#include "scripts/FailureReport.h"
#include "scripts/ScriptUpdateUi.h"

#include <functional>
#include <string>
#include <vector>

namespace db {
class FirebirdConnection;
class MysqlConnection;
} // namespace db

namespace scripts {

class ScriptConnections;

// How the run ended. A failing script ends the program with kScriptFailureExitCode once the
// notice was closed: the window ends it, for the run returns as soon as the failure is recorded.
enum class ScriptUpdateOutcome {
    // Every ticked database was brought up to date.
    Completed,
    // A database was skipped, another program held what a script changes, or a step around the
    // scripts failed (its text shown).
    Incomplete,
    // A script failed; its report was saved and shown.
    ScriptFailed,
};

inline constexpr int kScriptFailureExitCode = 2;

// The service-file step run for each database after its scripts, with both connections open.
using ServiceFileStepFn = std::function<void(db::FirebirdConnection&, db::MysqlConnection&,
                                             servicefile::ServiceFileUser&)>;

// Runs the update of every ticked database, each followed by the service-file step
// (servicoArquivo unless `step` is given). An alias without a location is skipped and the others
// are still updated; when another program holds what a script changes (`ui.databaseInUse`), the
// script's open work is rolled back, its version not marked, and the run ends there; a step
// around the scripts that fails (its text shown with `ui.message`) ends the run with nothing
// further applied.
ScriptUpdateOutcome runScriptUpdate(ScriptUpdateUi& ui, ScriptConnections& connections);
ScriptUpdateOutcome runScriptUpdate(ScriptUpdateUi& ui, ScriptConnections& connections,
                                    const ServiceFileStepFn& step);

// Rewrites the runner's script (see prepareScriptLines) and runs it; true when it ran without
// errors. Errors the runner raises go to the caller.
bool PREPARA_SCRIPT(db::ScriptRunner& runner, db::ScriptRunnerEvents& events);

// Saves the runner's script with `message` to a report, shows the script-error notice with the
// report's name and waits a second. Returns whether a report lies on disk (whole or in part).
bool SALVA_ERRO_SCRIPT(ScriptUpdateUi& ui, db::ScriptRunner& runner, const std::string& entry,
                       const std::string& message);

} // namespace scripts
