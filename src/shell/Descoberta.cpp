// Installation discovery, the main window's show step: kind of installation, installation root,
// databases to update, and whether the script server and the local database can be reached.
#include "shell/untfrmdaltraupdate.h"

#include "discovery/AliasLookup.h"
#include "discovery/CompanyAliasSource.h"
#include "discovery/MarkerFiles.h"
#include "discovery/SysInfoFile.h"
#include "discovery/SystemFolderOverride.h"
#include "platform/Platform.h"
#include "scripts/ScriptConnections.h"
#include "scripts/texts.h"
#include "scripts/uAguarde.h"
#include "scripts/uAguardeMessages.h"
#include "shell/CursorDeEspera.h"
#include "shell/Messages.h"
#include "shell/PanelStatusBar.h"
#include "shell/texts_descoberta.h"

#include <QListWidgetItem>
#include <QTimer>

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const companyTableSql = "SELECT * FROM EMPRESAS ORDER BY NUMERO";
const char* const locationParameter = "SERVER NAME";
const char* const sysInfoFile = "Sys_info.INI";
const char* const launcherFile = "TarvEmpr.exe";
const char* const launcherOldFile = "TarvEmpr.old";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Texts read from files and databases are in the system's code page.
QString local(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

void showEngineError(const std::string& message) {
    shell::showMessage(local(message));
}

std::string databaseLocation(const std::string& alias) {
    return discovery::PegaParametroAlias(alias, locationParameter, showEngineError);
}

void aliasNotFound(const std::string& alias) {
    shell::showMessage(utf8(shell::texts::aliasPrefixo) + local(alias) +
                       utf8(shell::texts::aliasNaoEncontrado));
}

// Outcomes that keep the window open but leave nothing to update.
void stopWithStatus(Tfrmdaltraupdate& window, const char* status) {
    window.Button1->setEnabled(false);
    window.StatusBar1->setText(utf8(status));
}

// Takes the DLL folder and moves to the installation root. False when the file names no root:
// without it nothing later would find its files, so the update cannot start.
bool adoptSysInfo(Tfrmdaltraupdate& window, const discovery::SysInfo& info) {
    window.PEGA_DIR_DLL = info.dllFolder;
    if (info.installationRoot.empty()) {
        stopWithStatus(window, shell::texts::sysInfoInvalido);
        return false;
    }
    // A root that does not exist is not reported: the start folder then stays current.
    platform::setCurrentFolder(info.installationRoot);
    return true;
}

// Several companies, each with its own database, listed in the company table.
bool discoverTarvEmpresa(Tfrmdaltraupdate& window, std::vector<std::string>& lines) {
    if (!platform::exists(launcherFile) && !platform::exists(launcherOldFile)) {
        window.Button1->setEnabled(false);
        shell::showMessage(utf8(shell::texts::semTarvEmpr));
        window.Timer2->start();
        return false;
    }

    const db::ResultSet companies = [&window] {
        const CursorDeEspera espera;
        return window.Database1.query(companyTableSql);
    }();
    if (companies.empty()) {
        stopWithStatus(window, shell::texts::nenhumaEmpresa);
        return false;
    }

    const std::string systemFolder = discovery::withTrailingSeparator(
        discovery::readSystemFolderOverride().value_or(companies.value(0, "dir_sist")));
    window.path_inicio = systemFolder;

    const std::optional<discovery::SysInfo> info =
        discovery::readSysInfo(systemFolder + sysInfoFile);
    if (!info) {
        shell::showMessage(utf8(shell::texts::naoExisteArquivo) + local(systemFolder) +
                           utf8(shell::texts::naoExisteArquivoFim));
        window.Timer2->start();
        return false;
    }
    if (!adoptSysInfo(window, *info)) {
        return false;
    }

    for (std::size_t row = 0; row < companies.size(); ++row) {
        lines.push_back(companies.value(row, "cam_pri"));
    }
    return true;
}

// One system with one database, named by Sys_info.INI in the start folder.
bool discoverSingle(Tfrmdaltraupdate& window, std::vector<std::string>& lines) {
    const std::optional<discovery::SysInfo> info = discovery::readSysInfo(sysInfoFile);
    if (!info) {
        stopWithStatus(window, shell::texts::sysInfoNaoEncontrado);
        return false;
    }
    if (!adoptSysInfo(window, *info)) {
        return false;
    }

    if (databaseLocation(info->alias).empty()) {
        aliasNotFound(info->alias);
        window.Button1->setEnabled(false);
        // Closed once the show step is over, so that the window is not closed while it is
        // still being shown.
        QTimer::singleShot(0, &window, [&window] { window.close(); });
        return false;
    }
    lines.push_back(info->alias);
    return true;
}

void fillList(Tfrmdaltraupdate& window, const std::vector<std::string>& lines) {
    window.CheckListBox1->clear();
    for (const std::string& line : lines) {
        auto* item = new QListWidgetItem(local(line), window.CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The text as read, for whoever needs it byte for byte.
        item->setData(Qt::UserRole, QByteArray::fromStdString(line));
    }
}

struct TickedDatabase {
    std::string line;
    std::string location;
};

// Ticks the lines whose alias has a database location, from the last line up; reports the others.
// Returns the first ticked line with its location.
std::optional<TickedDatabase> markList(Tfrmdaltraupdate& window,
                                       const std::vector<std::string>& lines) {
    std::optional<TickedDatabase> firstTicked;
    for (std::size_t index = lines.size(); index-- > 0;) {
        const std::string location = databaseLocation(lines[index]);
        QListWidgetItem* item = window.CheckListBox1->item(int(index));
        if (location.empty()) {
            item->setCheckState(Qt::Unchecked);
            aliasNotFound(lines[index]);
        } else {
            item->setCheckState(Qt::Checked);
            firstTicked = TickedDatabase{lines[index], location};
        }
    }
    return firstTicked;
}

void connectServers(Tfrmdaltraupdate& window, const std::optional<TickedDatabase>& checked) {
    scripts::ScriptConnections& connections = window.scriptConnections();
    // The script server's address is asked of the resolution service (up to 6 s).
    const bool firebirdClient = [&] {
        const CursorDeEspera espera;
        return connections.setUp(window.PEGA_DIR_DLL);
    }();
    if (!firebirdClient) {
        scripts::showMessage(scripts::texts::kFirebirdClientMissing);
    }
    aguarde = new Taguarde(&window, connections);

    bool opened = false;
    {
        const CursorDeEspera espera; // a silent server keeps it up to the connect limit
        opened = connections.openScriptServer();
    }
    if (!opened) {
        shell::showMessage(utf8(shell::texts::semMysql));
        window.Timer2->start();
        return;
    }

    // With no line ticked there is no database to update, so none to check either.
    if (checked) {
        bool found = false;
        {
            const CursorDeEspera espera;
            found = connections.checkLocalDatabase(checked->location);
        }
        if (!found) {
            shell::showMessage(utf8(shell::texts::aliasPrefixo) + local(checked->line) +
                               utf8(shell::texts::aliasEncontradoMas) + local(checked->location) +
                               utf8(shell::texts::arquivoNaoEncontrado));
            window.Timer2->start();
            return;
        }
    }

    window.StatusBar1->setText(utf8(shell::texts::cliqueAtualizar));
    window.Button1->setFocus();
}

void discover(Tfrmdaltraupdate& window) {
    window.BytesToTransfer = 0;

    window.Database1.setAlias(discovery::companyDatabaseAlias());
    {
        const CursorDeEspera espera;
        for (int attempt = 0; attempt < 2 && !window.Database1.connected(); ++attempt) {
            try {
                window.Database1.open();
            } catch (...) {
                // No company database: a single installation.
            }
        }
    }
    if (discovery::offlineMarkerPresent() && window.Database1.connected()) {
        window.Database1.close();
    }

    std::vector<std::string> lines;
    const bool found = window.Database1.connected() ? discoverTarvEmpresa(window, lines)
                                                    : discoverSingle(window, lines);
    // The company table is read once; the handle has no later use.
    window.Database1.close();
    if (!found) {
        return;
    }

    fillList(window, lines);
    connectServers(window, markList(window, lines));
}

} // namespace

void Tfrmdaltraupdate::descobreInstalacao() {
    try {
        discover(*this);
    } catch (const std::exception& error) {
        // An unreadable configuration file or a failing company table: the installation is not
        // known, so the update must not start.
        Database1.close();
        Button1->setEnabled(false);
        shell::showErrorReport(shell::errorText(error.what()));
    }
}
