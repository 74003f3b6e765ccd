#include "platform/DurableFile.h"
#include "platform/windows/AnsiText.h"

#include <io.h>
#include <windows.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string systemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    for (DWORD i = 0; i < length; ++i) {
        // The reason goes into a line of text: ASCII only, without the system's line end.
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n')
            break;
        reason += c < 128 ? static_cast<char>(c) : '?';
    }
    if (text)
        LocalFree(text);
    return reason.empty() ? "Windows error " + std::to_string(code) : reason;
}

} // namespace

fs::path systemPath(const std::string& text) {
    return fs::path(toWide(text));
}

bool flushOpenFile(std::FILE* file) {
    if (!file || std::fflush(file) != 0)
        return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

void startFlush(std::FILE*) {
    // Windows writes its cache back on its own; FlushFileBuffers at the end waits for the rest.
}

bool flushFile(const fs::path& path) {
    // FlushFileBuffers wants a handle that may write.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return ok;
}

bool flushFileAndAttributes(const fs::path& path) {
    return flushFile(path);
}

std::vector<bool> flushFiles(const std::vector<fs::path>& paths) {
    std::vector<bool> ok;
    ok.reserve(paths.size());
    for (const fs::path& path : paths)
        ok.push_back(flushFile(path));
    return ok;
}

bool flushFolder(const fs::path&) {
    // NTFS journals its folder entries, and the moves below are written through.
    return true;
}

bool moveOver(const fs::path& from, const fs::path& to, std::string* error) {
    // Without MOVEFILE_WRITE_THROUGH the move may still sit in the cache when the call returns.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
        0) {
        if (error)
            *error = systemReason(GetLastError());
        return false;
    }
    return true;
}

} // namespace platform
