#include "scripts/ScriptUpdate.h"

#include "dates/LongTime.h"
#include "dates/ShortDate.h"
#include "db/DbError.h"
#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "runlog/RunLog.h"
#include "scripts/FailureReport.h"
#include "scripts/ScriptConnections.h"
#include "scripts/ScriptStatements.h"
#include "scripts/ScriptText.h"
#include "scripts/ScriptTexts.h"
#include "servicefile/ServiceFileStep.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

namespace scripts {

namespace {

// What the run keeps between statements: the script kind and the runner's last texts, which make
// up the failure report's message.
struct RunState {
    std::string tipo;
    std::string vmsg;
    std::string vmsg1;
    std::string vmsg2;
};

// The runner's events as the window keeps them: the last console line, the last prompt (answered
// with nothing) and the error text of the failing statement.
class RunnerEvents : public db::ScriptRunnerEvents {
  public:
    RunnerEvents(ScriptUpdateUi& ui, RunState& fields) : ui_(ui), fields_(fields) {}

    void consoleOutput(const std::string& line, db::ConsoleKind) override { fields_.vmsg1 = line; }
    std::string consoleInput(const std::string& prompt) override {
        fields_.vmsg2 = prompt;
        return {};
    }
    void error(const std::string& message, const std::string& fullText) override {
        fields_.vmsg = message + " " + fullText;
    }
    void keepResponsive() override { ui_.keepResponsive(); }

  private:
    ScriptUpdateUi& ui_;
    RunState& fields_;
};

std::string errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return texts::kUnknownError;
    }
}

// Events of a statement the update runs through the runner for itself: nothing is kept, but the
// window paints while it waits.
class QuietEvents : public db::ScriptRunnerEvents {
  public:
    explicit QuietEvents(ScriptUpdateUi& ui) : ui_(ui) {}
    void consoleOutput(const std::string&, db::ConsoleKind) override {}
    std::string consoleInput(const std::string&) override { return {}; }
    void error(const std::string&, const std::string&) override {}
    void keepResponsive() override { ui_.keepResponsive(); }

  private:
    ScriptUpdateUi& ui_;
};

// Another program holds what the script changes: the database is left for a later run.
class DatabaseInUse : public std::exception {
  public:
    explicit DatabaseInUse(std::string engineText) : engineText_(std::move(engineText)) {}
    const char* what() const noexcept override { return engineText_.c_str(); }

  private:
    std::string engineText_;
};

// A script failed and its failure is recorded: the run ends here.
struct ScriptFailure {};

void rollbackQuietly(db::FirebirdConnection& local) {
    try {
        local.rollback();
    } catch (...) {
        // Work that cannot be rolled back goes with the connection when it closes.
    }
}

void closeQuietly(db::FirebirdConnection& local) {
    try {
        local.close();
    } catch (...) {
        // The run already stops for another error; that one is the one shown.
    }
}

class DatabaseUpdate {
  public:
    DatabaseUpdate(ScriptUpdateUi& ui, RunState& fields, ScriptConnections& connections,
                   const ServiceFileStepFn& serviceFileStep, std::string entry)
        : ui_(ui), fields_(fields), c_(connections), serviceFileStep_(serviceFileStep),
          entry_(std::move(entry)) {}

    // Returns false when the entry names nothing to update (an alias without a location).
    bool run() {
        const std::string location = resolveLocation();
        if (location.empty()) {
            ui_.aliasWithoutLocation(entry_.substr(2));
            return false;
        }
        c_.local.params().set(0, "Database=" + location);
        if (!entry_.empty() && entry_[0] == 'F') {
            fields_.tipo = "FISCAL";
        }

        c_.local.open();
        const std::string localVersion = readLocalVersion();
        runlog::info("Base " + entry_.substr(2) + " (" + location + "): VERSAO antes " +
                     localVersion);

        const db::ResultSet count = c_.remote.query(countPendingSql(fields_.tipo, localVersion));
        const int pending = count.empty() ? 0 : std::stoi(count.value(0, "ct"));
        const db::ResultSet list = c_.remote.query(listPendingSql(fields_.tipo, localVersion));

        fields_.vmsg.clear();
        int done = 0;
        bool ran = false;
        for (std::size_t row = 0; row < list.size(); ++row) {
            const auto inicio = std::chrono::steady_clock::now();
            applyScript(list.value(row, "programa"), list.value(row, "versao"));
            logApplied(list.value(row, "versao"), std::chrono::steady_clock::now() - inicio);
            ran = true;
            ++done;
            ui_.setProgress(progressPosition(pending, done));
        }

        ui_.setProgress(100);
        serviceFileStep_(c_.local, c_.remote, ui_);
        if (ran) {
            c_.local.execute(versionUpdateSql(list.value(list.size() - 1, "versao")));
        }
        c_.local.close();
        runlog::info("Base " + entry_.substr(2) + ": VERSAO depois " +
                     (ran ? list.value(list.size() - 1, "versao") : localVersion));
        return true;
    }

    std::string resolveLocation() {
        const std::string text = entry_.substr(2, 300);
        const std::string upper = upperAZ(text);
        if (upper.find(".GDB") != std::string::npos || upper.find(".MDB") != std::string::npos ||
            upper.find(".FDB") != std::string::npos) {
            return trimBlanks(text);
        }
        return ui_.aliasLocation(upper);
    }

    std::string readLocalVersion() {
        const db::ResultSet exists = c_.local.query(versaoExistsSql());
        if (!exists.empty() && exists.value(0, "CT") == "0") {
            c_.local.execute(createVersaoSql());
            // The engine cannot store rows in a table whose creation is not committed yet.
            c_.local.commit();
            c_.local.execute(insertFirstVersaoSql());
        }
        const db::ResultSet version = c_.local.query(readVersaoSql());
        return version.empty() ? std::string() : version.value(0, "versao");
    }

    void applyScript(const std::string& programa, const std::string& versao) {
        const db::ResultSet text = c_.remote.query(scriptTextSql(programa, versao));
        std::vector<std::string>& script = c_.runner.script();
        script =
            text.empty() ? std::vector<std::string>{} : splitScriptText(text.value(0, "texto"));
        script.emplace_back(" ");
        script.push_back(versionUpdateSql(versao));

        std::string failure;
        try {
            RunnerEvents events(ui_, fields_);
            if (!PREPARA_SCRIPT(c_.runner, events)) {
                failure = fields_.vmsg + " " + fields_.vmsg1 + " " + fields_.vmsg2 +
                          " Erros: " + std::to_string(c_.runner.errorCount());
            }
        } catch (const db::LockConflict& conflict) {
            inUse(conflict);
        } catch (...) {
            failure = errorText(std::current_exception());
            if (failure.empty()) {
                failure = texts::kUnknownError;
            }
        }
        if (failure.empty()) {
            // The script's work, version mark included, holds only once committed: a commit the
            // engine refuses (a check made at commit) fails the script like a failing statement.
            try {
                if (c_.local.inTransaction()) {
                    c_.local.commit();
                }
            } catch (const db::DbError& error) {
                rollbackQuietly(c_.local);
                if (db::isLockConflict(error)) {
                    inUse(error);
                }
                failure = std::string(texts::kCommitFalhou) + error.fullText("\r\n");
            }
        }
        if (!failure.empty()) {
            fail(versao, failure);
        }

        try {
            c_.local.close();
        } catch (...) {
            // Nothing is left to commit; the connection is closed all the same.
        }
        c_.local.open();
    }

  private:
    void logApplied(const std::string& versao, std::chrono::steady_clock::duration took) {
        char tempo[32];
        std::snprintf(tempo, sizeof tempo, "%.1f", std::chrono::duration<double>(took).count());
        runlog::info("Script " + versao + " aplicado em " + entry_.substr(2) + " (" + tempo +
                     " s)");
    }

    // The script's open work is undone and its version left unmarked, so that the next run
    // applies it again; nothing is reported, for the script is not at fault.
    [[noreturn]] void inUse(const db::DbError& conflict) {
        rollbackQuietly(c_.local);
        throw DatabaseInUse(conflict.fullText("\r\n"));
    }

    [[noreturn]] void fail(const std::string& versao, const std::string& failure) {
        runlog::error("Script " + versao + " falhou em " + entry_.substr(2) + ": " + failure);
        if (SALVA_ERRO_SCRIPT(ui_, c_.runner, entry_, failure)) {
            // The failed script counts as applied, so the next run starts after it; what ran
            // before the error is kept. The report keeps the updater from starting until the
            // maker has seen it.
            markVersion(versao);
        } else {
            // Without a report nothing would stop the next run from passing the failed script
            // for good: its version stays unmarked and its open work is undone, so the next run
            // meets the failure again.
            rollbackQuietly(c_.local);
        }
        throw ScriptFailure{};
    }

    // The version mark of the failure path, through the runner so that the window paints while a
    // lock held elsewhere is waited for.
    void markVersion(const std::string& versao) {
        try {
            c_.runner.script() = {versionUpdateSql(versao)};
            QuietEvents events(ui_);
            if (c_.runner.run(events)) {
                c_.local.commit();
            }
        } catch (...) {
            // The program ends either way; the report already holds the script's failure.
        }
    }

    ScriptUpdateUi& ui_;
    RunState& fields_;
    ScriptConnections& c_;
    const ServiceFileStepFn& serviceFileStep_;
    std::string entry_;
};

} // namespace

bool PREPARA_SCRIPT(db::ScriptRunner& runner, db::ScriptRunnerEvents& events) {
    prepareScriptLines(runner.script());
    return runner.run(events);
}

bool SALVA_ERRO_SCRIPT(ScriptUpdateUi& ui, db::ScriptRunner& runner, const std::string& entry,
                       const std::string& message) {
    std::vector<std::string>& script = runner.script();
    // Definitions were committed as they ran: whoever reads the report must know that a run of
    // the script again meets what they made.
    script = reportLines(message + "\r\n" + texts::kNotaDefinicoes, script);
    const std::string date = dates::formatShortDate(dates::localToday());
    const std::string time = dates::formatLongTime(dates::localTimeNow());
    const std::string name = reportFileName(ui.reportFolder(), date, time, entry);
    const ReportWrite written = writeReport(name, script);
    if (written.onDisk) {
        runlog::error("Relatório do erro de script salvo: " + name);
    } else {
        runlog::error("Relatório do erro de script não pôde ser salvo: " + name);
    }
    ui.scriptErrorNotice(name, written);
    ui.wait(1000);
    return written.onDisk;
}

ScriptUpdateOutcome runScriptUpdate(ScriptUpdateUi& ui, ScriptConnections& connections) {
    return runScriptUpdate(ui, connections, servicefile::servicoArquivo);
}

ScriptUpdateOutcome runScriptUpdate(ScriptUpdateUi& ui, ScriptConnections& connections,
                                    const ServiceFileStepFn& step) {
    std::vector<std::string> entries;
    for (const DatabaseEntry& entry : ui.databaseEntries()) {
        if (entry.checked) {
            entries.push_back("F-" + entry.text);
        }
    }

    RunState state;
    ScriptUpdateOutcome outcome = ScriptUpdateOutcome::Completed;
    for (const std::string& entry : entries) {
        try {
            // A database left out is no update done: the run ends with errors.
            if (!DatabaseUpdate(ui, state, connections, step, entry).run()) {
                outcome = ScriptUpdateOutcome::Incomplete;
            }
        } catch (const ScriptFailure&) {
            // Nothing more touches the databases: the program ends on this outcome.
            return ScriptUpdateOutcome::ScriptFailed;
        } catch (const DatabaseInUse& inUse) {
            closeQuietly(connections.local);
            runlog::error("Base " + entry.substr(2) +
                          " em uso por outro programa: " + inUse.what());
            ui.databaseInUse(entry.substr(2), inUse.what());
            outcome = ScriptUpdateOutcome::Incomplete;
            break;
        } catch (...) {
            const std::string text = errorText(std::current_exception());
            closeQuietly(connections.local);
            runlog::error("Erro na atualização dos scripts: " + text);
            ui.message(text.empty() ? std::string(texts::kUnknownError) : text);
            outcome = ScriptUpdateOutcome::Incomplete;
            break;
        }
    }
    return outcome;
}

} // namespace scripts
