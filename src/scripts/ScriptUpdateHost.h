// What the script-update window asks of the main window that owns it: the database list, the
// alias lookup, the report folder, the script-error notice and the end of the program.
#pragma once

#include "scripts/ScriptUpdate.h"

#include <string>
#include <vector>

namespace scripts {

class ScriptUpdateHost {
  public:
    virtual ~ScriptUpdateHost() = default;
    virtual std::vector<DatabaseEntry> scriptDatabaseEntries() = 0;
    virtual std::string scriptAliasLocation(const std::string& upperAlias) = 0;
    virtual std::string scriptReportFolder() = 0;
    // Shows the script-error notice modally with `labelText` (UTF-8) in its label.
    virtual void scriptErrorNotice(const std::string& labelText) = 0;
    [[noreturn]] virtual void scriptEndProgram(int code) = 0;
};

} // namespace scripts
