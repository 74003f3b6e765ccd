// Installation discovery, run when the main window first shows: the kind of installation (one
// system, or Tarv-Empresa with a database per company), the installation root, the databases to
// update, and whether the script server and the first ticked database can be reached. It decides
// and tells the user through DiscoveryUi; the window shows the outcome.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace scripts {
class ScriptConnections;
}

namespace update {

class CompanyDatabase;

// The messages of discovery and its wait cursor; the main window implements it.
class DiscoveryUi {
  public:
    virtual ~DiscoveryUi() = default;
    // Wait cursor while a blocking step runs; calls nest.
    virtual void beginWait() = 0;
    virtual void endWait() = 0;
    // An alias-store engine error, in UTF-8.
    virtual void engineError(const std::string& text) = 0;
    // `alias` (system code page) has no database location.
    virtual void aliasNotFound(const std::string& alias) = 0;
    // A Tarv-Empresa installation without its launcher next to the updater.
    virtual void launcherMissing() = 0;
    // No Sys_info.INI in the system folder `folder` (system code page, with its separator).
    virtual void sysInfoMissingIn(const std::string& folder) = 0;
    // No Firebird client library was found for the local databases.
    virtual void firebirdClientMissing() = 0;
    // The script server cannot be reached.
    virtual void scriptServerUnreachable() = 0;
    // The database file `location` of the ticked `line` cannot be opened.
    virtual void databaseFileMissing(const std::string& line, const std::string& location) = 0;
    // "&Atualizar agora" is disabled from now on; told at the moment it happens, so that a
    // message that follows finds the button already disabled.
    virtual void updateDisabled() = 0;
    // The database list's lines (system code page), first line first, none ticked yet; they are
    // listed before any of them is marked, so the user sees the whole list behind its messages.
    virtual void databasesListed(const std::vector<std::string>& lines) = 0;
    // Line `index` of the list is ticked or cleared, before the message of a cleared one.
    virtual void lineMarked(std::size_t index, bool ticked) = 0;
};

// What the window shows once discovery is over.
struct DiscoveryOutcome {
    enum class Ending {
        // Everything reachable: the status invites to update.
        Ready,
        // Nothing to update; the window stays open with update disabled and `status` shown.
        NothingToUpdate,
        // The window closes shortly after (its deferred-close timer); `disableUpdate` says
        // whether update is disabled meanwhile.
        DeferredClose,
        // The window closes as soon as it has been shown; update disabled.
        CloseAtOnce,
        // An unreadable configuration file or a failing company table: `error` is reported and
        // update disabled.
        Failed,
    };
    enum class Status { None, SysInfoNotFound, SysInfoInvalid, NoCompany, ClickUpdate };

    Ending ending = Ending::Failed;
    Status status = Status::None;
    bool disableUpdate = false;
    std::string error;
    // The DLL folder of Sys_info.INI, once read.
    std::optional<std::string> dllFolder;
    // Tarv-Empresa: the system folder (with its separator), which becomes the start folder.
    std::optional<std::string> startFolder;
    // The database list, first line first, and which lines are ticked; empty when discovery
    // stopped before the list.
    std::vector<std::string> databases;
    std::vector<bool> ticked;
    // The script connections were set up: the window gives them their panel.
    bool scriptConnectionsReady = false;
};

// Runs discovery from the current folder (the start folder), which it changes to the
// installation root. `company` is opened, read once and closed; `connections` are set up and the
// script server left open when the outcome is Ready. Errors derived from std::exception end in
// the Failed outcome.
DiscoveryOutcome discoverInstallation(DiscoveryUi& ui, CompanyDatabase& company,
                                      scripts::ScriptConnections& connections);

} // namespace update
