#include "db/DynamicLibrary.h"

#include "db/DbError.h"

#include <dlfcn.h>
#include <utility>

namespace db {

namespace {
std::string lastLoaderError() {
    const char* text = dlerror();
    return text ? text : "unknown loader error";
}
} // namespace

DynamicLibrary::DynamicLibrary(const std::string& path, const std::string& defaultName)
    : name_(path.empty() ? defaultName : path) {
    dlerror();
    handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw DbError("cannot load client library " + name_ + ": " + lastLoaderError());
}

DynamicLibrary::~DynamicLibrary() {
    if (handle_)
        dlclose(handle_);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : name_(std::move(other.name_)), handle_(std::exchange(other.handle_, nullptr)) {}

void* DynamicLibrary::symbol(const char* symbol) const {
    dlerror();
    void* address = dlsym(handle_, symbol);
    if (!address)
        throw DbError("client library " + name_ + " lacks " + symbol + ": " + lastLoaderError());
    return address;
}

} // namespace db
