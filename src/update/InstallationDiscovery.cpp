#include "update/InstallationDiscovery.h"

#include "discovery/AliasLookup.h"
#include "discovery/CompanyAliasSource.h"
#include "discovery/MarkerFiles.h"
#include "discovery/SysInfoFile.h"
#include "discovery/SystemFolderOverride.h"
#include "platform/Platform.h"
#include "scripts/ScriptConnections.h"
#include "update/CompanyDatabase.h"
#include "update/LauncherFiles.h"

#include <cstddef>
#include <exception>

namespace update {

namespace {

const char* const companyTableSql = "SELECT * FROM EMPRESAS ORDER BY NUMERO";
const char* const sysInfoFile = "Sys_info.INI";

using Ending = DiscoveryOutcome::Ending;
using Status = DiscoveryOutcome::Status;

class Waiting {
  public:
    explicit Waiting(DiscoveryUi& ui) : ui_(ui) { ui_.beginWait(); }
    ~Waiting() { ui_.endWait(); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

  private:
    DiscoveryUi& ui_;
};

struct TickedDatabase {
    std::string line;
    std::string location;
};

class Discovery {
  public:
    Discovery(DiscoveryUi& ui, CompanyDatabase& company, scripts::ScriptConnections& connections,
              DiscoveryOutcome& outcome)
        : ui_(ui), company_(company), connections_(connections), outcome_(outcome) {}

    void run() {
        company_.setAlias(discovery::companyDatabaseAlias());
        {
            const Waiting waiting(ui_);
            for (int attempt = 0; attempt < 2 && !company_.connected(); ++attempt) {
                try {
                    company_.open();
                } catch (...) {
                    // No company database: a single installation.
                }
            }
        }
        if (discovery::offlineMarkerPresent() && company_.connected()) {
            company_.close();
        }

        std::vector<std::string> lines;
        const bool found =
            company_.connected() ? discoverTarvEmpresa(lines) : discoverSingle(lines);
        // The company table is read once; the handle has no later use.
        company_.close();
        if (!found) {
            return;
        }

        outcome_.databases = lines;
        ui_.databasesListed(lines);
        connectServers(markList(lines));
    }

  private:
    void stop(Ending ending, Status status, bool disableUpdate) {
        outcome_.ending = ending;
        outcome_.status = status;
        outcome_.disableUpdate = disableUpdate;
        if (disableUpdate) {
            ui_.updateDisabled();
        }
    }

    std::string databaseLocation(const std::string& alias) {
        return discovery::PegaParametroAlias(
            alias, discovery::kServerNameParameter,
            [this](const std::string& text) { ui_.engineError(text); });
    }

    // Takes the DLL folder and moves to the installation root. False when the file names no
    // root: without it nothing later would find its files, so the update cannot start.
    bool adoptSysInfo(const discovery::SysInfo& info) {
        outcome_.dllFolder = info.dllFolder;
        if (info.installationRoot.empty()) {
            stop(Ending::NothingToUpdate, Status::SysInfoInvalid, true);
            return false;
        }
        // A root that does not exist is not reported: the start folder then stays current.
        platform::setCurrentFolder(info.installationRoot);
        return true;
    }

    // Several companies, each with its own database, listed in the company table.
    bool discoverTarvEmpresa(std::vector<std::string>& lines) {
        if (!platform::exists(kLauncherFile) && !platform::exists(kLauncherOldFile)) {
            // The button is disabled before the message comes up.
            stop(Ending::DeferredClose, Status::None, true);
            ui_.launcherMissing();
            return false;
        }

        const db::ResultSet companies = [this] {
            const Waiting waiting(ui_);
            return company_.query(companyTableSql);
        }();
        if (companies.empty()) {
            stop(Ending::NothingToUpdate, Status::NoCompany, true);
            return false;
        }

        // The table's column is read only without dir_sist.cfg: a table without it is then
        // no error.
        const std::optional<std::string> override = discovery::readSystemFolderOverride();
        const std::string systemFolder =
            discovery::withTrailingSeparator(override ? *override : companies.value(0, "dir_sist"));
        outcome_.startFolder = systemFolder;

        const std::optional<discovery::SysInfo> info =
            discovery::readSysInfo(systemFolder + sysInfoFile);
        if (!info) {
            ui_.sysInfoMissingIn(systemFolder);
            stop(Ending::DeferredClose, Status::None, false);
            return false;
        }
        if (!adoptSysInfo(*info)) {
            return false;
        }

        for (std::size_t row = 0; row < companies.size(); ++row) {
            lines.push_back(companies.value(row, "cam_pri"));
        }
        return true;
    }

    // One system with one database, named by Sys_info.INI in the start folder.
    bool discoverSingle(std::vector<std::string>& lines) {
        const std::optional<discovery::SysInfo> info = discovery::readSysInfo(sysInfoFile);
        if (!info) {
            stop(Ending::NothingToUpdate, Status::SysInfoNotFound, true);
            return false;
        }
        if (!adoptSysInfo(*info)) {
            return false;
        }

        if (databaseLocation(info->alias).empty()) {
            ui_.aliasNotFound(info->alias);
            stop(Ending::CloseAtOnce, Status::None, true);
            return false;
        }
        lines.push_back(info->alias);
        return true;
    }

    // Ticks the lines whose alias has a database location, from the last line up; reports the
    // others. Returns the first ticked line with its location.
    std::optional<TickedDatabase> markList(const std::vector<std::string>& lines) {
        outcome_.ticked.assign(lines.size(), false);
        std::optional<TickedDatabase> firstTicked;
        for (std::size_t index = lines.size(); index-- > 0;) {
            const std::string location = databaseLocation(lines[index]);
            ui_.lineMarked(index, !location.empty());
            if (location.empty()) {
                ui_.aliasNotFound(lines[index]);
            } else {
                outcome_.ticked[index] = true;
                firstTicked = TickedDatabase{lines[index], location};
            }
        }
        return firstTicked;
    }

    void connectServers(const std::optional<TickedDatabase>& checked) {
        // The script server's address is asked of the resolution service (up to 6 s).
        const bool firebirdClient = [this] {
            const Waiting waiting(ui_);
            return connections_.setUp(outcome_.dllFolder.value_or(std::string()));
        }();
        outcome_.scriptConnectionsReady = true;
        if (!firebirdClient) {
            ui_.firebirdClientMissing();
        }

        bool opened = false;
        {
            const Waiting waiting(ui_); // a silent server keeps it up to the connect limit
            opened = connections_.openScriptServer();
        }
        if (!opened) {
            ui_.scriptServerUnreachable();
            stop(Ending::DeferredClose, Status::None, false);
            return;
        }

        // With no line ticked there is no database to update, so none to check either.
        if (checked) {
            bool found = false;
            {
                const Waiting waiting(ui_);
                found = connections_.checkLocalDatabase(checked->location);
            }
            if (!found) {
                ui_.databaseFileMissing(checked->line, checked->location);
                stop(Ending::DeferredClose, Status::None, false);
                return;
            }
        }
        stop(Ending::Ready, Status::ClickUpdate, false);
    }

    DiscoveryUi& ui_;
    CompanyDatabase& company_;
    scripts::ScriptConnections& connections_;
    DiscoveryOutcome& outcome_;
};

} // namespace

DiscoveryOutcome discoverInstallation(DiscoveryUi& ui, CompanyDatabase& company,
                                      scripts::ScriptConnections& connections) {
    DiscoveryOutcome outcome;
    try {
        Discovery(ui, company, connections, outcome).run();
    } catch (const std::exception& error) {
        // An unreadable configuration file or a failing company table: the installation is not
        // known, so the update must not start.
        company.close();
        outcome.ending = Ending::Failed;
        outcome.status = Status::None;
        outcome.disableUpdate = true;
        outcome.error = error.what();
        ui.updateDisabled();
    }
    return outcome;
}

} // namespace update
