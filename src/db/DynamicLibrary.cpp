#include "db/DynamicLibrary.h"

#include "db/DbError.h"
#include "platform/ExecutableWidth.h"

#include <utility>

#ifdef _WIN32
#include "platform/windows/AnsiText.h"

#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace db {

namespace {

#ifdef _WIN32
// The system's text for a loader error, e.g. "The specified module could not be found.", with
// the file named where the text has a place for it ("%1 is not a valid Win32 application.").
std::string lastLoaderError(const std::string& file) {
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    std::string message = platform::toAnsi(text);
    if (const auto place = message.find("%1"); place != std::string::npos)
        message.replace(place, 2, file);
    const std::string codeText = "error " + std::to_string(code);
    return message.empty() ? codeText : message + " (" + codeText + ")";
}

bool hasFolder(const std::string& path) {
    return path.find_first_of("\\/:") != std::string::npos;
}

void* openLibrary(const std::string& name) {
    // Without a path the system's search finds the default client; with one, that file alone is
    // loaded and the libraries it needs are looked for beside it first.
    const DWORD flags = hasFolder(name) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    // No "cannot find" dialog for a missing file or dependency: the caller reports the failure.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryExW(platform::toWide(name).c_str(), nullptr, flags);
    const DWORD error = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    SetLastError(error);
    return reinterpret_cast<void*>(module);
}

void closeLibrary(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

void* findSymbol(void* handle, const char* symbol) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), symbol));
}
#else
std::string lastLoaderError(const std::string&) {
    const char* text = dlerror();
    return text ? text : "unknown loader error";
}

void* openLibrary(const std::string& name) {
    dlerror();
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void closeLibrary(void* handle) {
    dlclose(handle);
}

void* findSymbol(void* handle, const char* symbol) {
    dlerror();
    return dlsym(handle, symbol);
}
#endif

// The system would only say "%1 is not a valid Win32 application": say which width the file has
// and which one this program needs.
std::string otherWidthMessage(const std::string& file, platform::ExecutableWidth width) {
    const std::string own = std::to_string(platform::widthBits(platform::processWidth()));
    return "Não é possível carregar a biblioteca cliente " + file + ": ela é de " +
           std::to_string(platform::widthBits(width)) + " bits e este programa é de " + own +
           " bits, que só carrega bibliotecas de " + own + " bits.";
}

} // namespace

DynamicLibrary::DynamicLibrary(const std::string& path, const std::string& defaultName)
    : name_(path.empty() ? defaultName : path) {
    if (const auto width = platform::executableWidth(name_);
        width != platform::ExecutableWidth::Unknown && width != platform::processWidth())
        throw DbError(otherWidthMessage(name_, width));
    handle_ = openLibrary(name_);
    if (!handle_) {
        const std::string reason = lastLoaderError(name_); // before anything else may reset it
        throw DbError("cannot load client library " + name_ + ": " + reason);
    }
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_)
        closeLibrary(handle_);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : name_(std::move(other.name_)), handle_(std::exchange(other.handle_, nullptr)) {}

void* DynamicLibrary::symbol(const char* symbol) const {
    void* address = findSymbol(handle_, symbol);
    if (!address) {
        const std::string reason = lastLoaderError(name_);
        throw DbError("client library " + name_ + " lacks " + symbol + ": " + reason);
    }
    return address;
}

} // namespace db
