// A shared library opened by the path the program chose (dlopen / LoadLibraryW) and closed when
// the object goes (dlclose / FreeLibrary). On Windows a loaded DLL cannot be deleted, so whoever
// wants to remove a library file must let go of every DynamicLibrary on it first.
#pragma once

#include <string>

namespace db {

class DynamicLibrary {
  public:
    // Opens `path`, or `defaultName` through the system's search when `path` is empty. Throws
    // DbError naming the file and the loader's reason; a Windows DLL of the other width (32/64
    // bits) is refused before loading, with both widths named. On Windows a path with a folder is
    // loaded with its own folder first in the search for the libraries it needs, as a client
    // library that ships its dependencies beside it expects.
    DynamicLibrary(const std::string& path, const std::string& defaultName);
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&&) = delete;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    void* handle() const { return handle_; }
    const std::string& name() const { return name_; }

    // Address of `symbol`; throws DbError naming the library and the symbol when it is missing.
    void* symbol(const char* symbol) const;

    // Fills a function pointer declared with the library's own prototype.
    template <class Function> void bind(Function& function, const char* symbolName) const {
        function = reinterpret_cast<Function>(symbol(symbolName));
    }

  private:
    std::string name_;
    void* handle_ = nullptr;
};

} // namespace db
