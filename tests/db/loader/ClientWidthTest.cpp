// Client libraries of the other width (a 64-bit DLL for this 32-bit program, or the other way
// round): recognised by their PE header, passed over in the candidate search, and refused with a
// message naming the file and both widths. Under wine the other-width file is a real DLL built
// for it; elsewhere a file with the same header stands in (it is never loaded).
#include "ScratchFolder.h"
#include "clientlibs/ClientLibraryCandidates.h"
#include "db/DbError.h"
#include "db/DynamicLibrary.h"
#include "platform/ExecutableWidth.h"
#include "platform/Platform.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
using platform::ExecutableWidth;

namespace {

// Taken once, at start-up, from the current folder. The test program must therefore start in the
// build folder where the DAU_TEST_CLIENT_* libraries lie, and a later change of current folder
// does not move it.
const fs::path kBuildFolder = fs::current_path();
// Host client file names, computed once. Copies are placed under these names so that the candidate
// search in clientlibs recognises them as Firebird or MySQL clients.
const auto kNames = platform::clientFileNames(platform::hostFlavour());

// The start of a PE file: DOS header pointing at `newHeader`, where "PE\0\0" and the machine are.
std::string peHeader(std::uint16_t machine, std::uint32_t newHeader = 0x40) {
    // The size newHeader + 24 covers the 4-byte signature and the 20-byte COFF header after it, so
    // the machine field at newHeader + 4 and + 5 is in range. All other bytes stay zero. With the
    // default 0x40 the string is 88 bytes.
    std::string bytes(newHeader + 24, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Stores the header offset little-endian in bytes 0x3C to 0x3F, the PE offset field. For 0x118
    // these read 18 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[0x3C + i] = static_cast<char>(newHeader >> (8 * i) & 0xFF);
    // The explicit length 4 keeps both NUL bytes, which a constructor from a plain C string would
    // stop before.
    bytes.replace(newHeader, 4, std::string("PE\0\0", 4));
    // The machine is stored little-endian as well: 0x8664 becomes the bytes 64 86.
    bytes[newHeader + 4] = static_cast<char>(machine & 0xFF);
    bytes[newHeader + 5] = static_cast<char>(machine >> 8);
    return bytes;
}

// Fixed at compile time as the width opposite the running process. It picks the machine written by
// peHeader and the "other" width in the expected message.
constexpr ExecutableWidth kOtherWidth = platform::processWidth() == ExecutableWidth::Bits32
                                            ? ExecutableWidth::Bits64
                                            : ExecutableWidth::Bits32;

// Answers the path of a file called `name` in `folder` whose PE header is of the other width. When
// DAU_TEST_CLIENT_OTHER_WIDTH is defined, that built library is copied. Otherwise only a header
// with the x86 (0x014C) or x86-64 (0x8664) machine is written.
std::string placeOtherWidthLibrary(const ScratchFolder& folder, const std::string& name) {
#ifdef DAU_TEST_CLIENT_OTHER_WIDTH
    const std::string target = folder.file(name);
    fs::copy_file(kBuildFolder / DAU_TEST_CLIENT_OTHER_WIDTH, target);
    return target;
#else
    return folder.write(name, peHeader(kOtherWidth == ExecutableWidth::Bits32 ? 0x014C : 0x8664));
#endif
}

// Copies the second test library built with this program under `name`. copy_file without overwrite
// options throws when the target already exists, so each name is placed once per folder.
std::string placeOwnLibrary(const ScratchFolder& folder, const std::string& name) {
    const std::string target = folder.file(name);
    fs::copy_file(kBuildFolder / DAU_TEST_CLIENT_2, target);
    return target;
}

// Binds and calls the exported dau_library_tag. The number it returns shows which build was
// actually loaded; copies made by placeOwnLibrary answer 2.
int tagOf(const db::DynamicLibrary& library) {
    int (*tag)() = nullptr;
    library.bind(tag, "dau_library_tag");
    return tag();
}

// Builds the exact text the loader is expected to throw. On a 32-bit process it ends "é de 64 bits
// e este programa é de 32 bits, que só carrega bibliotecas de 32 bits."
std::string otherWidthMessage(const std::string& file) {
    const std::string own = std::to_string(platform::widthBits(platform::processWidth()));
    return "Não é possível carregar a biblioteca cliente " + file + ": ela é de " +
           std::to_string(platform::widthBits(kOtherWidth)) + " bits e este programa é de " + own +
           " bits, que só carrega bibliotecas de " + own + " bits.";
}

TEST(ExecutableWidth, ReadsTheMachineOfThePeHeader) {
    struct Case {
        const char* what;
        std::string content;
        ExecutableWidth expected;
    };
    // A valid 88-byte x86 header. Each damaged case below changes one thing in it: substr(0, 0x42)
    // keeps the offset field but cuts the signature at 0x40, and substr(0, 0x45) keeps the
    // signature but only the first byte of the machine.
    const std::string i386 = peHeader(0x014C);
    const Case cases[] = {
        {"x86", i386, ExecutableWidth::Bits32},
        {"x86-64", peHeader(0x8664), ExecutableWidth::Bits64},
        {"x86 behind a longer DOS stub", peHeader(0x014C, 0x118), ExecutableWidth::Bits32},
        {"ARM64", peHeader(0xAA64), ExecutableWidth::Unknown},
        {"no MZ", "ZM" + i386.substr(2), ExecutableWidth::Unknown},
        {"no PE signature", i386.substr(0, 0x40) + "NE\0\0" + i386.substr(0x44),
         ExecutableWidth::Unknown},
        {"header offset beyond the end", i386.substr(0, 0x42), ExecutableWidth::Unknown},
        {"cut inside the machine field", i386.substr(0, 0x45), ExecutableWidth::Unknown},
        {"shorter than the DOS header", "MZ", ExecutableWidth::Unknown},
        {"empty", "", ExecutableWidth::Unknown},
        {"ELF",
         "\x7f"
         "ELF\x02\x01\x01",
         ExecutableWidth::Unknown},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.write("f.dll", c.content);
        EXPECT_EQ(platform::executableWidth(path), c.expected) << c.what;
    }
    // A path with no file also gives Unknown, not an exception.
    EXPECT_EQ(platform::executableWidth(folder.file("missing.dll")), ExecutableWidth::Unknown);
}

// On Windows the library built with this program must match the process width. Elsewhere it is an
// ELF file, so the PE reader gives Unknown.
TEST(ExecutableWidth, BuiltLibrariesHaveTheirCompilersWidth) {
    const std::string own = (kBuildFolder / DAU_TEST_CLIENT_1).string();
#ifdef _WIN32
    EXPECT_EQ(platform::executableWidth(own), platform::processWidth());
    EXPECT_FALSE(platform::isOtherWidth(own));
#else
    EXPECT_EQ(platform::executableWidth(own), ExecutableWidth::Unknown); // ELF, not PE
#endif
#ifdef DAU_TEST_CLIENT_OTHER_WIDTH
    const std::string other = (kBuildFolder / DAU_TEST_CLIENT_OTHER_WIDTH).string();
    EXPECT_EQ(platform::executableWidth(other), kOtherWidth);
    EXPECT_TRUE(platform::isOtherWidth(other));
#endif
}

// The constructor must throw DbError; ADD_FAILURE records it if the load succeeds instead. In that
// case `message` stays empty and the comparison below fails too.
TEST(ClientWidth, LoadingALibraryOfTheOtherWidthNamesTheFileAndBothWidths) {
    ScratchFolder folder;
    const std::string path = placeOtherWidthLibrary(folder, kNames.firebird);
    std::string message;
    try {
        db::DynamicLibrary library(path, kNames.firebird);
        ADD_FAILURE() << "loaded " << path;
    } catch (const db::DbError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, otherWidthMessage(path));
    // Puts the actual text into the test report, so it can be read without a failure.
    RecordProperty("message", message);
}

TEST(ClientWidth, CandidateOfTheOtherWidthIsPassedOverForTheNextOne) {
    ScratchFolder current, program;
    const std::string sep(1, platform::separator());
    // The current folder comes first in the search order. The program folder is given with a
    // trailing separator, and the last two folders are left empty.
    const clientlibs::ClientLibraryFolders folders{current.path(), program.path() + sep, "", ""};

    // The current folder comes first; its fbclient is of the other width.
    const std::string other = placeOtherWidthLibrary(current, kNames.firebird);
    const std::string own = placeOwnLibrary(program, kNames.firebird);
    const std::string chosen = clientlibs::findFirebirdClient(folders);
    EXPECT_EQ(chosen, own);
    db::DynamicLibrary library(chosen, kNames.firebird);
    // Tag 2 confirms that the file loaded is the program-folder copy and not the other-width one
    // of the same name.
    EXPECT_EQ(tagOf(library), 2);

    // The same for the MySQL client: the private copy of the other width gives way to the client.
    placeOtherWidthLibrary(current, kNames.mysqlPrivate);
    const std::string ownMysql = placeOwnLibrary(program, kNames.mysql);
    EXPECT_EQ(clientlibs::findMysqlClient(folders), ownMysql);
}

// When every candidate is of the other width, the search still answers the first one in search
// order (the current folder) rather than nothing. Loading that file then gives the width message.
TEST(ClientWidth, OnlyOtherWidthCandidatesLeaveTheFirstOfThemToExplainItself) {
    ScratchFolder current, program;
    const std::string sep(1, platform::separator());
    const clientlibs::ClientLibraryFolders folders{current.path(), program.path() + sep, "", ""};
    // Placed first but searched second: placing order does not matter, only the folder order in
    // `folders` does.
    placeOtherWidthLibrary(program, kNames.firebird);
    const std::string first = placeOtherWidthLibrary(current, kNames.firebird);

    const std::string chosen = clientlibs::findFirebirdClient(folders);
    // ASSERT stops the test here, since the message check below depends on `first` being the
    // chosen file.
    ASSERT_EQ(chosen, first);
    try {
        db::DynamicLibrary library(chosen, kNames.firebird);
        ADD_FAILURE() << "loaded " << chosen;
    } catch (const db::DbError& error) {
        EXPECT_EQ(std::string(error.what()), otherWidthMessage(first));
    }
}

} // namespace
