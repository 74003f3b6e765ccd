#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <cstdio>

namespace platform {

// Every Windows program, a service's included, begins with the DOS header's "MZ".
bool beginsAsProgram(const std::string& path) {
    std::FILE* file = _wfopen(toWide(path).c_str(), L"rb");
    if (!file)
        return false;
    char head[2] = {};
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return read == 2 && head[0] == 'M' && head[1] == 'Z';
}

} // namespace platform
