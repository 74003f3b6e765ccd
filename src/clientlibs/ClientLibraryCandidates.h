// Where the database client libraries are looked for (ARRUMA_LIB and ARRUMA_LIB_MYSQL).
#pragma once

#include "platform/LibraryNames.h"

#include <string>
#include <vector>

namespace clientlibs {

struct ClientLibraryFolders {
    std::string current; // current folder, without a trailing separator (unless a root)
    std::string program; // folder of the running program, with a trailing separator
    std::string
        windows; // platform::ExtractWindowsDir(): no trailing separator; empty outside Windows
    std::string dllFolder; // PEGA_DIR_DLL, normally with a trailing separator
};

// Firebird client candidates in the order they are tried. The Windows-folder rows (the system
// folders and the Firebird installations on the Windows drive) are left out when there is no
// Windows folder, and always on POSIX.
std::vector<std::string> firebirdClientCandidates(const ClientLibraryFolders& folders,
                                                  platform::OsFlavour os);

// MySQL client candidates in the order they are tried: the private copy in each of the three
// places, then the client itself in the same places.
std::vector<std::string> mysqlClientCandidates(const ClientLibraryFolders& folders,
                                               platform::OsFlavour os);

// The first candidate that exists (as found on disk) and is not a Windows DLL of the other width
// than this process; when only such DLLs exist, the first of them (loading it then explains the
// width); empty when no candidate exists.
std::string firstExistingPath(const std::vector<std::string>& candidates);

// The folders of this process now, with `pegaDirDll` as the DLL folder.
ClientLibraryFolders currentClientLibraryFolders(const std::string& pegaDirDll);

// The client library paths for this system; empty when no candidate exists. An empty Firebird
// path is announced by the window with texts::kFirebirdClientMissing; an empty MySQL path is not.
std::string findFirebirdClient(const ClientLibraryFolders& folders);
std::string findMysqlClient(const ClientLibraryFolders& folders);

} // namespace clientlibs
