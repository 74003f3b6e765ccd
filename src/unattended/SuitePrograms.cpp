/*
 * Lists the program files of a folder and returns the first one that PROCESSO_ATIVO reports as
 * running. The caller's own file is skipped by a case-insensitive compare, so the updater never
 * finds itself.
 */
#include "unattended/SuitePrograms.h"

#include "platform/NameCase.h"
#include "platform/Platform.h"
#include "platform/ProcessByName.h"

namespace unattended {

std::optional<std::string> runningSuiteProgram(const std::string& folder,
                                               const std::string& ownName) {
    for (const std::string& name : platform::listNames(folder, "*.exe")) {
        if (platform::equalIgnoringCase(name, ownName)) {
            continue;
        }
        if (platform::PROCESSO_ATIVO(name)) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace unattended
