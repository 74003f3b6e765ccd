/*
 * Both functions compare upper-cased names against a fresh process list. PROCESSO_ATIVO looks at
 * the executable file name only. FINALIZA_PROCESSO also looks at the full executable text and
 * keeps scanning after a match, so each matching process is ended.
 */
#include "platform/ProcessByName.h"
#include "platform/NameCase.h"
#include "platform/Platform.h"

namespace platform {

bool PROCESSO_ATIVO(const std::string& name) {
    const std::string wanted = platform::upperAscii(name);
    for (const platform::ProcessEntry& process : platform::listProcesses()) {
        if (platform::upperAscii(process.exeName) == wanted) {
            return true;
        }
    }
    return false;
}

bool FINALIZA_PROCESSO(const std::string& name) {
    const std::string wanted = platform::upperAscii(name);
    bool answer = false;
    for (const platform::ProcessEntry& process : platform::listProcesses()) {
        if (platform::upperAscii(process.exeName) == wanted ||
            platform::upperAscii(process.exeText) == wanted) {
            // Each match overwrites `answer`, so a failed termination is hidden by a later
            // successful one.
            answer = platform::terminateProcess(process.pid);
        }
    }
    return answer;
}

} // namespace platform
