#include "scripts/ScriptUpdate.h"

#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "scripts/FailureReport.h"
#include "scripts/LongTime.h"
#include "scripts/ScriptStatements.h"
#include "scripts/ScriptText.h"
#include "scripts/ShortDate.h"
#include "scripts/texts.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

namespace scripts {

namespace {

// The runner's events as the window keeps them: the last console line, the last prompt (answered
// with nothing) and the error text of the failing statement.
class RunnerEvents : public db::ScriptRunnerEvents {
  public:
    RunnerEvents(ScriptUpdateUi& ui, ScriptFields fields) : ui_(ui), fields_(fields) {}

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
    ScriptFields fields_;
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

void closeQuietly(db::FirebirdConnection& local) {
    try {
        local.close();
    } catch (...) {
        // The run already stops for another error; that one is the one shown.
    }
}

class DatabaseUpdate {
  public:
    DatabaseUpdate(ScriptUpdateUi& ui, ScriptFields fields, ScriptConnections connections,
                   std::string entry)
        : ui_(ui), fields_(fields), c_(connections), entry_(std::move(entry)) {}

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

        const db::ResultSet count = c_.remote.query(countPendingSql(fields_.tipo, localVersion));
        const int pending = count.empty() ? 0 : std::stoi(count.value(0, "ct"));
        const db::ResultSet list = c_.remote.query(listPendingSql(fields_.tipo, localVersion));

        fields_.vmsg.clear();
        int done = 0;
        bool ran = false;
        for (std::size_t row = 0; row < list.size(); ++row) {
            applyScript(list.value(row, "programa"), list.value(row, "versao"));
            ran = true;
            ++done;
            ui_.setProgress(progressPosition(pending, done));
        }

        ui_.setProgress(100);
        ui_.serviceFileStep();
        if (ran) {
            c_.local.execute(versionUpdateSql(list.value(list.size() - 1, "versao")));
        }
        c_.local.close();
        return true;
    }

  private:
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
        } catch (...) {
            failure = errorText(std::current_exception());
            if (failure.empty()) {
                failure = texts::kUnknownError;
            }
        }
        if (!failure.empty()) {
            fail(versao, failure);
        }

        try {
            if (c_.local.inTransaction()) {
                c_.local.commit();
            }
        } catch (...) {
            // The script ran; a failed commit is found again by the close below.
        }
        try {
            c_.local.close();
        } catch (...) {
            // Closing commits what is left; the connection is closed all the same.
        }
        c_.local.open();
    }

    [[noreturn]] void fail(const std::string& versao, const std::string& failure) {
        SALVA_ERRO_SCRIPT(ui_, c_.runner, entry_, failure);
        // The failed script counts as applied, so the next run starts after it; what ran before
        // the error is kept.
        try {
            c_.local.execute(versionUpdateSql(versao));
            c_.local.commit();
        } catch (...) {
            // The program ends either way; the report already holds the script's failure.
        }
        ui_.endProgram(2);
        std::abort(); // endProgram does not return; the compiler cannot see it through the call
    }

    ScriptUpdateUi& ui_;
    ScriptFields fields_;
    ScriptConnections c_;
    std::string entry_;
};

} // namespace

bool PREPARA_SCRIPT(db::ScriptRunner& runner, db::ScriptRunnerEvents& events) {
    prepareScriptLines(runner.script());
    return runner.run(events);
}

std::string SALVA_ERRO_SCRIPT(ScriptUpdateUi& ui, db::ScriptRunner& runner,
                              const std::string& entry, const std::string& message) {
    std::vector<std::string>& script = runner.script();
    script = reportLines(message, script);
    const std::string date = formatShortDate(localToday());
    const std::string time = formatLongTime(localTimeNow());
    const std::string name = reportFileName(ui.pathInicio(), date, time, entry);
    const std::optional<std::string> problem = writeReport(name, script);
    ui.scriptErrorNotice(name, problem.value_or(std::string()));
    ui.wait(1000);
    return name;
}

bool runScriptUpdate(ScriptUpdateUi& ui, ScriptFields fields, ScriptConnections connections) {
    std::vector<std::string> entries;
    for (const DatabaseEntry& entry : ui.databaseEntries()) {
        if (entry.checked) {
            entries.push_back("F-" + entry.text);
        }
    }

    bool completed = true;
    for (const std::string& entry : entries) {
        try {
            DatabaseUpdate(ui, fields, connections, entry).run();
        } catch (...) {
            const std::string text = errorText(std::current_exception());
            closeQuietly(connections.local);
            ui.message(text.empty() ? std::string(texts::kUnknownError) : text);
            completed = false;
            break;
        }
    }
    fields.tipo.clear();
    return completed;
}

} // namespace scripts
