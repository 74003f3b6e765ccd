/*
 * Tells whether a file starts with the four-byte ELF signature or a "#!" script line; a missing or
 * unreadable file counts as no.
 */
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace platform {

bool beginsAsProgram(const std::string& path) {
    const std::optional<std::string> found = findPath(path);
    if (!found)
        return false;
    std::FILE* file = std::fopen(found->c_str(), "rb");
    if (!file)
        return false;
    char head[4] = {};
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return (read == 4 && std::memcmp(head, "\177ELF", 4) == 0) ||
           (read >= 2 && head[0] == '#' && head[1] == '!');
}

} // namespace platform
