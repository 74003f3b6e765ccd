/*
 * Runs the update without windows. runUnattended refuses to start while a saved script-error
 * report lies in the start folder or a suite program is open. Otherwise update() copies the MySQL
 * client library, discovers the installation and drives a FileUpdateRun. DiscoveryLog, ScriptLog
 * and FileRunLog fill the UI interfaces with log lines or with nothing. FileRunLog also runs the
 * script update when the file run asks for it. A failed script leaves as a ScriptFailed exception
 * with its own exit code, and finish logs every exit code.
 */
#include "unattended/UnattendedRun.h"

#include "clientlibs/MysqlPrivateCopy.h"
#include "discovery/AliasLookup.h"
#include "discovery/SysInfoFile.h"
#include "net/FtpClient.h"
#include "net/HttpDownload.h"
#include "platform/Platform.h"
#include "runlog/RunLog.h"
#include "scripts/FailureReport.h"
#include "scripts/ScriptConnections.h"
#include "scripts/ScriptUpdate.h"
#include "servicefile/FixedWait.h"
#include "unattended/SuitePrograms.h"
#include "update/CompanyDatabase.h"
#include "update/DiscoveryLog.h"
#include "update/FileUpdateRun.h"
#include "update/InstallationDiscovery.h"
#include "update/LauncherFiles.h"
#include "update/LoggingFileUpdateUi.h"
#include "util/Unscramble.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace unattended {

namespace {

// Pauses and fixed waits block the thread outright: no window has to stay responsive here.
void sleepFor(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Texts read from files, databases and engines are in the system's code page; the log is UTF-8.
std::string utf8(const std::string& localText) {
    return platform::systemTextToUtf8(localText);
}

// Discovery's messages, each a log line.
class DiscoveryLog : public update::DiscoveryUi {
  public:
    void beginWait() override {}
    void endWait() override {}
    void engineError(const std::string& text) override {
        runlog::error("Erro do banco de aliases: " + text);
    }
    void aliasNotFound(const std::string& alias) override {
        runlog::error("Alias " + utf8(alias) + " não encontrado");
    }
    void launcherMissing() override {
        runlog::error("Instalação Tarv-Empresa sem o TarvEmpr.exe na pasta do atualizador");
    }
    void sysInfoMissingIn(const std::string& folder) override {
        runlog::error("Não existe o arquivo Sys_info.INI na pasta " + utf8(folder));
    }
    void firebirdClientMissing() override {
        runlog::warning("Biblioteca cliente do Firebird não encontrada; usada a padrão");
    }
    void scriptServerUnreachable() override { runlog::error("Servidor de scripts inacessível"); }
    void databaseFileMissing(const std::string& line, const std::string& location) override {
        runlog::error("Alias " + utf8(line) + " encontrado, mas o arquivo " + utf8(location) +
                      " não foi encontrado");
    }
    // The list and its ticks are logged with the outcome.
    void updateDisabled() override {}
    void databasesListed(const std::vector<std::string>&) override {}
    void lineMarked(std::size_t, bool) override {}
};

// A failing script ends the run at once, as the windows end the program.
struct ScriptFailed {};

// The script update and the service-file step, their messages each a log line, the service
// file fetched without a window.
class ScriptLog : public scripts::ScriptUpdateUi {
  public:
    ScriptLog(const update::DiscoveryOutcome& discovery, std::string reportFolder)
        : reportFolder_(std::move(reportFolder)) {
        // The ticked list may be shorter than the databases, and a missing flag counts as
        // unticked. For example, 3 databases with ticked {true} give entries ticked true, false,
        // false.
        for (std::size_t i = 0; i < discovery.databases.size(); ++i) {
            entries_.push_back(
                {discovery.databases[i], i < discovery.ticked.size() && discovery.ticked[i]});
        }
    }

    std::vector<scripts::DatabaseEntry> databaseEntries() override { return entries_; }
    std::string aliasLocation(const std::string& upperAlias) override {
        // The lookup status is ignored, so an engine error or an alias without the parameter
        // yields the empty value.
        return discovery::aliasParameterOrEmpty(upperAlias, discovery::kServerNameParameter).value;
    }
    std::string reportFolder() override { return reportFolder_; }
    void setProgress(int) override {}
    void keepResponsive() override {}
    void message(const std::string& localText) override {
        runlog::error("Erro na atualização dos scripts: " + utf8(localText));
    }
    void aliasWithoutLocation(const std::string& alias) override {
        runlog::error("O alias " + utf8(alias) +
                      " não tem local de banco de dados; base não atualizada");
    }
    void databaseInUse(const std::string& database, const std::string&) override {
        runlog::error("Scripts de " + utf8(database) +
                      " não aplicados: outro programa usa a base; tente de novo mais tarde");
    }
    void scriptErrorNotice(const std::string& reportName,
                           const scripts::ReportWrite& written) override {
        runlog::error("ERRO DE SCRIPT AVISAR QUORVEL SISTEMAS: " + utf8(reportName) +
                      (written.problem ? " (" + *written.problem + ")" : std::string()));
    }
    void wait(int milliseconds) override { sleepFor(milliseconds); }
    void mensagem(const std::string& text) override { runlog::warning(text); }
    bool baixar(const std::string& nome, const std::string& url, const std::string& arq) override {
        // Without an address no download is tried; the file is reported as not fetched.
        if (url.empty()) {
            runlog::error("Arquivo de serviço " + utf8(nome) + ": sem endereço para baixar");
            return false;
        }
        try {
            const auto inicio = std::chrono::steady_clock::now();
            net::HttpDownload http;
            http.Get(url, arq);
            char seconds[32];
            // The elapsed time is logged with one decimal, so 2.345 s shows as "2.3".
            std::snprintf(
                seconds, sizeof seconds, "%.1f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
            runlog::info("Arquivo de serviço baixado: " + utf8(nome) + " de " + url + " (" +
                         seconds + " s)");
            return true;
        } catch (const std::exception& error) {
            runlog::error("Falha ao baixar o arquivo de serviço " + utf8(nome) + ": " +
                          error.what());
            return false;
        }
    }

  private:
    std::vector<scripts::DatabaseEntry> entries_;
    std::string reportFolder_;
};

// The file run with nobody watching: fixed waits really wait; the script update runs in place of
// the script-update window.
class FileRunLog : public update::FileUpdateUi {
  public:
    FileRunLog(scripts::ScriptConnections& connections, ScriptLog& scripts)
        : connections_(connections), scripts_(scripts) {}

    void runBegins() override {}
    void listingReceived(update::RemoteFolder,
                         const std::vector<ftpupdate::ListingEntry>&) override {}
    void entryListed(update::RemoteFolder, const std::string&, update::FileState) override {}
    void fileState(update::RemoteFolder, int, update::FileState) override {}
    void folderShown(update::RemoteFolder) override {}
    void currentFile(const std::string&) override {}
    void transferSize(std::uint32_t) override {}
    void launcherStepBegins() override {}
    void launcherStepEnds() override {}
    // Told in the log by LoggingFileUpdateUi, which wraps this one.
    void namesRefused(const std::vector<std::string>&) override {}
    void fileFailed(const std::string&, const std::string&) override {}
    void folderUnusable(const std::string&) override {}
    void connectionLost(net::FtpLoss, const std::string&, int) override {}
    void transferCut(const update::TransferCut&) override {}
    // Always true: nobody can end the run during a pause, so every retry goes ahead.
    bool pauseBeforeRetry(int milliseconds) override {
        sleepFor(milliseconds);
        return true;
    }
    void transferResumed(const std::string&, std::int64_t, std::int64_t) override {}
    void partKept(const std::string&, std::int64_t) override {}
    void wait(int milliseconds) override { sleepFor(milliseconds); }
    void keepResponsive() override {}
    bool runScripts() override {
        // FileUpdateRun::run calls runScripts outside its own try block, so ScriptFailed goes
        // straight out of run() to update(). Completed counts as success, and any other outcome
        // returns false, which run() counts as a failed run.
        const scripts::ScriptUpdateOutcome outcome =
            scripts::runScriptUpdate(scripts_, connections_);
        if (outcome == scripts::ScriptUpdateOutcome::ScriptFailed) {
            throw ScriptFailed{};
        }
        return outcome == scripts::ScriptUpdateOutcome::Completed;
    }
    void runEnds(update::FileUpdateOutcome) override {}

  private:
    scripts::ScriptConnections& connections_;
    ScriptLog& scripts_;
};

// The main window's creation step: the private copy of the script server's client library.
void copyMysqlClient() {
    try {
        // A failed copy is only logged; the update still goes on.
        clientlibs::makeMysqlPrivateCopy();
    } catch (const std::exception& error) {
        runlog::error(std::string("Erro ao copiar a biblioteca cliente do MySQL: ") + error.what());
    }
}

// The main window's close step: the private copy goes.
void removeMysqlClientCopy() {
    try {
        clientlibs::removeMysqlPrivateCopy();
    } catch (...) {
        // Left in place: the next run overwrites it.
    }
}

int finish(int code) {
    const std::string text = "Fim da execução automática: código de saída " + std::to_string(code);
    // Success is logged as information and every other code as an error, so a failed run stands
    // out in the log.
    if (code == kExitSuccess) {
        runlog::info(text);
    } else {
        runlog::error(text);
    }
    return code;
}

int update(const std::string& startFolder) {
    // The copy is made before anything else. runUnattended removes it after this returns, whatever
    // the code, except kExitScriptFailed.
    copyMysqlClient();
    std::string launcher;
    // The existence checks use bare names, so they look in the current folder, which is the start
    // folder. An empty launcher path makes FileUpdateRun skip the launcher step.
    if (platform::exists(update::kLauncherFile) || platform::exists(update::kLauncherOldFile)) {
        launcher = startFolder + platform::separator() + update::kLauncherFile;
    }

    scripts::ScriptConnections connections;
    update::CompanyDatabase company;
    DiscoveryLog discoveryLog;
    const update::DiscoveryOutcome discovery =
        update::discoverInstallation(discoveryLog, company, connections);
    update::logDiscoveryOutcome(discovery);
    // Every ending but Ready, NothingToUpdate included, ends the unattended run as
    // kExitWithErrors.
    if (discovery.ending != update::DiscoveryOutcome::Ending::Ready) {
        return kExitWithErrors;
    }

    // The report folder is discovery's start folder when it found one, otherwise the folder this
    // run started in.
    ScriptLog scriptLog(discovery, discovery.startFolder.value_or(startFolder));
    FileRunLog fileRun(connections, scriptLog);
    // FileUpdateRun talks to the logging wrapper, which passes each call on to fileRun.
    update::LoggingFileUpdateUi logged(fileRun);
    net::FtpClient ftp;
    // Called by the file run for the stored FTP password. The flag picks the column of the remote
    // connection's principal table, and the value is taken from its first row.
    const auto storedPassword = [&connections](bool secondPassword) {
        const char* const column = secondPassword ? "senha_ftp2" : "senha_ftp";
        const db::ResultSet rows =
            connections.remote.query(std::string("select ") + column + " from principal");
        const std::string scrambled = rows.value(0, column);
        // The scrambled text is registered with runlog::addSecret before it is unscrambled.
        runlog::addSecret(scrambled);
        return util::Unscramble(scrambled);
    };
    update::FileUpdateRun run(logged, ftp, launcher, storedPassword);
    update::FileUpdateResult result;
    try {
        result = run.run();
    } catch (const ScriptFailed&) {
        runlog::error("Um script falhou: a atualização termina aqui");
        return kExitScriptFailed;
    }
    switch (result.outcome) {
    // Only these two outcomes carry a detail text from run(); the others return an empty one.
    case update::FileUpdateOutcome::NotConnected:
    case update::FileUpdateOutcome::Refused:
        runlog::error(std::string("Resultado: ") + update::outcomeText(result.outcome) + ": " +
                      result.detail);
        break;
    default:
        break;
    }
    // Success gives 0 and NotConnected gives 2. Refused, WithErrors, ConnectionLost and Abandoned
    // all give kExitWithErrors.
    switch (result.outcome) {
    case update::FileUpdateOutcome::Success:
        return kExitSuccess;
    case update::FileUpdateOutcome::NotConnected:
        return kExitNoFtpConnection;
    default:
        return kExitWithErrors;
    }
}

} // namespace

int runUnattended(const std::string& ownName) {
    const std::string startFolder = platform::currentFolder();

    // Any saved report blocks the start, but only the first name found is logged.
    const std::vector<std::string> reports =
        platform::listNames(startFolder, scripts::kSavedReportMask);
    if (!reports.empty()) {
        runlog::error("Relatório de erro de script na pasta de início: " + utf8(reports.front()) +
                      ". Avise a Quorvel Sistemas; a atualização não foi iniciada");
        return finish(kExitNotStarted);
    }
    // Both refusals return before the client library is copied, so nothing has to be removed.
    if (const auto running = runningSuiteProgram(startFolder, ownName)) {
        runlog::error("O programa " + utf8(*running) +
                      " está aberto; feche todos os aplicativos antes da atualização. "
                      "A atualização não foi iniciada");
        return finish(kExitNotStarted);
    }

    int code = kExitWithErrors;
    // A std::exception from any step becomes kExitWithErrors, and the cleanup below still runs.
    // Other exception types are not caught here.
    try {
        code = update(startFolder);
    } catch (const std::exception& error) {
        runlog::error(std::string("Erro: ") + error.what());
        code = kExitWithErrors;
    }
    // The copy is removed after a thrown error too; only the script-failed code leaves it in
    // place.
    if (code != kExitScriptFailed) {
        removeMysqlClientCopy();
    }
    return finish(code);
}

} // namespace unattended
