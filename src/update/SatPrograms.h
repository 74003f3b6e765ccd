// The SAT programs beside the NFe folder: ended for the update, started again after it.
#pragma once

#include <functional>
#include <string>

namespace update {

struct SatPrograms {
    std::string folder; // the NFe folder beside the DLL folder's parent
    std::string server; // full path of the SAT server program
    std::string client; // full path of the SAT client program
    bool serverStopped = false;
    bool clientStopped = false;
};

// The SAT programs of the installation whose DLL folder is `dllFolder`.
SatPrograms satProgramsOf(const std::string& dllFolder);

// Ends those that run from their folder; the server is first asked to close its fiscal session
// and given `wait(5000)` to do it.
void stopSatPrograms(SatPrograms& programs, const std::function<void(int)>& wait);

// Starts again, each from its own folder, those that were ended.
void restartSatPrograms(const SatPrograms& programs, const std::function<void(int)>& wait);

} // namespace update
