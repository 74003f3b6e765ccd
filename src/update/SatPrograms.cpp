/*
 * Finds and controls the SAT server and client programs of an installation: satProgramsOf builds
 * their paths from the DLL folder, stopSatPrograms ends those that run and records in the struct
 * which it ended, and restartSatPrograms starts only those again. The same SatPrograms value must
 * be passed from the stop to the restart, since the flags carry what was ended; `wait` is the
 * caller's pause in milliseconds.
 */
#include "update/SatPrograms.h"

#include "discovery/MarkerFiles.h"
#include "ftpupdate/PathWords.h"
#include "platform/Platform.h"
#include "platform/ProcessByName.h"

namespace update {

namespace {

const char* const satServerFile = "SatPonteServer.exe";
const char* const satClientFile = "SatPonteClient.exe";

// Starts a SAT program again from its own folder, as it is started at the counter.
void restart(const std::string& program, const char* option, const std::function<void(int)>& wait) {
    // The current folder is kept and restored after the launch, because the program is started
    // with the folder PASTA_ACIMA gives for its path as the current one.
    const std::string anterior = platform::currentFolder();
    platform::setCurrentFolder(ftpupdate::PASTA_ACIMA(program));
    platform::launchHidden("\"" + program + "\" " + option);
    // One second for the program to start before the current folder is switched back.
    wait(1000);
    platform::setCurrentFolder(anterior);
}

} // namespace

SatPrograms satProgramsOf(const std::string& dllFolder) {
    SatPrograms programs;
    // Two PASTA_ACIMA steps from the DLL folder, then NFe; both program paths are built on this
    // folder.
    programs.folder =
        ftpupdate::PASTA_ACIMA(ftpupdate::PASTA_ACIMA(dllFolder)) + platform::separator() + "NFe";
    programs.server = programs.folder + platform::separator() + satServerFile;
    programs.client = programs.folder + platform::separator() + satClientFile;
    return programs;
}

void stopSatPrograms(SatPrograms& programs, const std::function<void(int)>& wait) {
    // Ended only when a process of that name runs and the file also exists in this installation's
    // NFe folder; the flag set below is what restartSatPrograms reads.
    if (platform::PROCESSO_ATIVO(satServerFile) && platform::exists(programs.server)) {
        // The server closes its fiscal session when it sees the signal file.
        discovery::createTerminaSat(programs.folder);
        // Five seconds for the server to act on the signal file before it is ended.
        wait(5000);
        platform::FINALIZA_PROCESSO(satServerFile);
        programs.serverStopped = true;
    }
    if (platform::PROCESSO_ATIVO(satClientFile) && platform::exists(programs.client)) {
        platform::FINALIZA_PROCESSO(satClientFile);
        programs.clientStopped = true;
    }
}

void restartSatPrograms(const SatPrograms& programs, const std::function<void(int)>& wait) {
    if (programs.serverStopped) {
        restart(programs.server, "/a", wait);
    }
    if (programs.clientStopped) {
        restart(programs.client, "/AUTO", wait);
    }
}

} // namespace update
