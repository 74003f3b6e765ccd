// The closing report of an automatic demo run, built from the driver's event log and from the
// installation, database and script server as they were before and after the run.
#pragma once

#include "DatabaseFacts.h"
#include "EventLog.h"
#include "InstallationFiles.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace demo {

struct RunFacts {
    std::vector<Event> events;
    std::optional<int> exitCode; // empty when the process did not end by itself
    QString endedHow;            // how it ended when there is no exit code
    QStringList filesWritten;    // relative to the installation
    QStringList filesRemoved;
    QString installation;
    std::optional<DatabaseFacts> databaseBefore, databaseAfter;
    std::optional<ScriptServerFacts> server;
    QString servicePath;
    FileState serviceBefore, serviceAfter;
    QString pictures;
};

QString reportText(const RunFacts& facts);

} // namespace demo
