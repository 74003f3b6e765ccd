// What the script update needs from the windows around it: the database list, where reports go,
// the progress, the messages to the user and the user's side of the service-file step. The
// script-update window implements it.
#pragma once

#include "scripts/FailureReport.h"
#include "servicefile/ServiceFileStep.h"

#include <string>
#include <vector>

namespace scripts {

// One line of the main window's database list: an alias or a database file path.
struct DatabaseEntry {
    std::string text;
    bool checked = false;
};

class ScriptUpdateUi : public servicefile::ServiceFileUser {
  public:
    // The main window's database list, first line first.
    virtual std::vector<DatabaseEntry> databaseEntries() = 0;
    // Database location ("SERVER NAME") of an alias, empty when unknown.
    virtual std::string aliasLocation(const std::string& upperAlias) = 0;
    // Folder where failure reports go.
    virtual std::string reportFolder() = 0;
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
};

} // namespace scripts
