// The width of a Windows program or DLL file (32- or 64-bit), read from the machine field of its
// PE header. A process loads only DLLs of its own width, so a client library of the other width
// is recognised before it is loaded.
#pragma once

#include <string>

namespace platform {

enum class ExecutableWidth { Unknown, Bits32, Bits64 };

// Unknown when the file cannot be read, is no PE file, or is made for a machine other than
// x86 (IMAGE_FILE_MACHINE_I386) or x86-64 (IMAGE_FILE_MACHINE_AMD64).
ExecutableWidth executableWidth(const std::string& path);

constexpr ExecutableWidth processWidth() {
    return sizeof(void*) == 8 ? ExecutableWidth::Bits64 : ExecutableWidth::Bits32;
}

// True when `path` is a PE file this process cannot load because of its width.
bool isOtherWidth(const std::string& path);

// 32 or 64; 0 for Unknown.
int widthBits(ExecutableWidth width);

} // namespace platform
