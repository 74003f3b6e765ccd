/*
 * Reads a PE file's width in three reads: the two bytes "MZ" at offset 0, the 32-bit little-endian
 * offset of the new header at 0x3C, then "PE\0\0" and the machine field at that offset.
 * isOtherWidth compares the answer with the process's own width, and widthBits turns it into a bit
 * count. The unique_ptr closes the file on every return.
 */
#include "platform/ExecutableWidth.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include "platform/windows/AnsiText.h"
#endif

namespace platform {

namespace {

constexpr long kNewHeaderOffsetField = 0x3C; // IMAGE_DOS_HEADER.e_lfanew
constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kMachineAmd64 = 0x8664;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<std::FILE, FileCloser> openForReading(const std::string& path) {
#ifdef _WIN32
    return std::unique_ptr<std::FILE, FileCloser>(_wfopen(toWide(path).c_str(), L"rb"));
#else
    return std::unique_ptr<std::FILE, FileCloser>(std::fopen(path.c_str(), "rb"));
#endif
}

// False when the seek fails or fewer than `count` bytes follow `offset`, so a file cut short is
// treated as unreadable instead of leaving bytes unset.
bool readAt(std::FILE* file, long offset, unsigned char* bytes, std::size_t count) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

} // namespace

ExecutableWidth executableWidth(const std::string& path) {
    auto file = openForReading(path);
    if (!file)
        return ExecutableWidth::Unknown;
    unsigned char dos[2];
    unsigned char offsetBytes[4];
    if (!readAt(file.get(), 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z' ||
        !readAt(file.get(), kNewHeaderOffsetField, offsetBytes, sizeof offsetBytes))
        return ExecutableWidth::Unknown;
    // Little-endian: the bytes 80 00 00 00 give 0x80. The top byte is widened to uint32 first
    // because an int promoted from unsigned char and shifted by 24 could reach the sign bit.
    const std::uint32_t newHeader = offsetBytes[0] | offsetBytes[1] << 8 | offsetBytes[2] << 16 |
                                    static_cast<std::uint32_t>(offsetBytes[3]) << 24;
    // "PE\0\0", then IMAGE_FILE_HEADER, whose first field is the machine.
    unsigned char pe[6];
    // Offsets above 0x10000000 are refused, which also keeps the cast to long positive where long
    // is 32 bits.
    if (newHeader > 0x10000000 ||
        !readAt(file.get(), static_cast<long>(newHeader), pe, sizeof pe) || pe[0] != 'P' ||
        pe[1] != 'E' || pe[2] != 0 || pe[3] != 0)
        return ExecutableWidth::Unknown;
    // Little-endian again: the bytes 64 86 give 0x8664, which is Bits64.
    const std::uint16_t machine = static_cast<std::uint16_t>(pe[4] | pe[5] << 8);
    if (machine == kMachineI386)
        return ExecutableWidth::Bits32;
    if (machine == kMachineAmd64)
        return ExecutableWidth::Bits64;
    return ExecutableWidth::Unknown;
}

bool isOtherWidth(const std::string& path) {
    const ExecutableWidth width = executableWidth(path);
    // Unknown never counts as the other width, so an unreadable or non-PE file is not rejected
    // here.
    return width != ExecutableWidth::Unknown && width != processWidth();
}

int widthBits(ExecutableWidth width) {
    switch (width) {
    case ExecutableWidth::Bits32:
        return 32;
    case ExecutableWidth::Bits64:
        return 64;
    case ExecutableWidth::Unknown:
        break;
    }
    return 0;
}

} // namespace platform
