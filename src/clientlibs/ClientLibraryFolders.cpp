/*
 * Gathers the four folders the client library search uses: the current folder, the running
 * program's folder, the Windows folder and the DLL folder the caller passes in.
 */
#include "clientlibs/ClientLibraryCandidates.h"

#include "platform/Platform.h"
#include "platform/WindowsDir.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace clientlibs {

namespace {

// Folder of the running program file, with a trailing separator; empty when unknown.
std::string programFolder() {
#ifdef _WIN32
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, so an empty folder is returned rather than
    // a wrong one.
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    const std::string text(path, length);
    // Keeps everything up to and including the last backslash, slash or colon; with none of them,
    // npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_of("\\/:") + 1);
#else
    std::error_code ec;
    // On Linux this link names the running program's file.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    return exe.parent_path().string() + "/";
#endif
}

} // namespace

ClientLibraryFolders currentClientLibraryFolders(const std::string& pegaDirDll) {
    return {platform::currentFolder(), programFolder(), platform::ExtractWindowsDir(), pegaDirDll};
}

} // namespace clientlibs
