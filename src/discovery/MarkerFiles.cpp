/*
 * Tests for marker files in the current folder and creates the termina_sat.cfg marker; each test
 * looks the folder up anew on every call, so no answer is cached.
 */
#include "discovery/MarkerFiles.h"

#include "discovery/CurrentFolderFile.h"
#include "platform/Platform.h"

#include <fstream>

namespace discovery {

bool onlineMarkerPresent() {
    return findInCurrentFolder("online.cfg").has_value();
}

bool offlineMarkerPresent() {
    return findInCurrentFolder("offline.cfg").has_value();
}

bool convidadoMarkerPresent() {
    return findInCurrentFolder("convidado.cfg").has_value();
}

bool naoChecaUrlMarkerPresent() {
    return findInCurrentFolder("nao_checa_url.cfg").has_value();
}

bool createTerminaSat(const std::string& folder) {
    const char* const name = "termina_sat.cfg";
    std::string target;
    if (folder.empty()) {
        // With no folder given, an existing marker keeps its on-disk letter case; otherwise the
        // name is created as written.
        target = findInCurrentFolder(name).value_or(name);
    } else {
        const bool endsWithSeparator = folder.back() == '\\' || folder.back() == '/';
        const std::string joined =
            endsWithSeparator ? folder + name : folder + platform::separator() + name;
        // An existing marker under any letter case is reused, so truncation empties it instead of
        // creating a second file beside it.
        if (const auto existing = platform::findPath(joined)) {
            target = *existing;
        } else {
            // The folder may be written in another letter case than on disk.
            std::string onDisk = platform::findPath(folder).value_or(folder);
            if (onDisk.back() != '\\' && onDisk.back() != '/')
                onDisk += platform::separator();
            target = onDisk + name;
        }
    }
    // Opening with truncation leaves a zero-length file; the result reports only whether the open
    // succeeded.
    std::ofstream out(target, std::ios::out | std::ios::trunc | std::ios::binary);
    return out.is_open() && out.good();
}

} // namespace discovery
