/*
 * Builds ordered lists of candidate paths for the Firebird and MySQL client libraries from a set
 * of folders and an OS flavour, then picks the first one that exists. The candidate builders only
 * join strings, so the order they return is the search order. firstExistingPath then asks the
 * platform layer whether each path exists and what width it has, and prefers a file this process
 * can load. The find functions chain the two steps for the host's own flavour.
 */
#include "clientlibs/ClientLibraryCandidates.h"

#include "platform/ExecutableWidth.h"
#include "platform/Platform.h"

#include <optional>

namespace clientlibs {

using platform::ClientFileNames;
using platform::clientFileNames;
using platform::hostFlavour;
using platform::OsFlavour;

namespace {

// Used only where a path is joined to `current` or `dllFolder`; `program` already ends in a
// separator and is joined directly.
std::string separatorOf(OsFlavour os) {
    return os == OsFlavour::Windows ? "\\" : "/";
}

} // namespace

std::vector<std::string> firebirdClientCandidates(const ClientLibraryFolders& folders,
                                                  OsFlavour os) {
    const ClientFileNames names = clientFileNames(os);
    const std::string sep = separatorOf(os);
    // The current folder comes first, then the program's folder: a client beside the working
    // folder wins over one beside the executable.
    std::vector<std::string> candidates{folders.current + sep + names.firebird,
                                        folders.program + names.firebird};
    // Without a Windows folder there is no drive letter either.
    if (os != OsFlavour::Windows || folders.windows.empty()) {
        return candidates;
    }
    const std::string& w = folders.windows;
    candidates.push_back(w + "\\SYSWOW64\\" + names.firebird);
    candidates.push_back(w + "\\system32\\" + names.firebird);
    candidates.push_back(w + "\\SYSWOW64\\" + names.firebirdOld);
    candidates.push_back(w + "\\system32\\" + names.firebirdOld);
    // The drive letter is the first character of the Windows folder: "C:\Windows" gives "C", and
    // so rows such as "C:\Program Files (x86)\Firebird\Firebird_2_5\bin\" followed by the file
    // name.
    const std::string drive(1, w.front());
    // For each of the two Program Files folders, versions go from 2_0 to 3_0; the 3_0 row looks in
    // the installation's own folder rather than in its bin folder.
    for (const char* programFiles : {":\\Program Files (x86)", ":\\Program Files"}) {
        const std::string firebird = drive + programFiles + "\\Firebird\\";
        candidates.push_back(firebird + "Firebird_2_0\\bin\\" + names.firebird);
        candidates.push_back(firebird + "Firebird_2_1\\bin\\" + names.firebird);
        candidates.push_back(firebird + "Firebird_2_5\\bin\\" + names.firebird);
        candidates.push_back(firebird + "Firebird_3_0\\" + names.firebird);
    }
    return candidates;
}

std::vector<std::string> mysqlClientCandidates(const ClientLibraryFolders& folders, OsFlavour os) {
    const ClientFileNames names = clientFileNames(os);
    const std::string sep = separatorOf(os);
    std::vector<std::string> candidates;
    // The private name is tried in all three folders before the shared name, which gives six
    // candidates.
    for (const char* name : {names.mysqlPrivate, names.mysql}) {
        candidates.push_back(folders.current + sep + name);
        candidates.push_back(folders.dllFolder + sep + name);
        candidates.push_back(folders.program + name);
    }
    return candidates;
}

std::string firstExistingPath(const std::vector<std::string>& candidates) {
    // Holds the first usable hit of the other width; it stays empty when there is none, so an
    // empty result means nothing was found.
    std::string firstOfOtherWidth;
    for (const std::string& candidate : candidates) {
        if (std::optional<std::string> found = platform::findPath(candidate)) {
            // A 64-bit client in system32 beside the 32-bit one in SYSWOW64, say: only one of
            // them can be loaded by this process.
            if (platform::isOtherWidth(*found)) {
                // Only the first such file is kept; later ones of the other width do not replace
                // it.
                if (firstOfOtherWidth.empty())
                    firstOfOtherWidth = *found;
                continue;
            }
            return *found;
        }
    }
    // Only files of the other width: the first, whose loading then tells the user why it fails.
    return firstOfOtherWidth;
}

// hostFlavour() decides the rows, so on POSIX only the current and program folders are tried.
std::string findFirebirdClient(const ClientLibraryFolders& folders) {
    return firstExistingPath(firebirdClientCandidates(folders, hostFlavour()));
}

std::string findMysqlClient(const ClientLibraryFolders& folders) {
    return firstExistingPath(mysqlClientCandidates(folders, hostFlavour()));
}

} // namespace clientlibs
