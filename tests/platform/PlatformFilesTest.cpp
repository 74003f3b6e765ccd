/*
 * Exercises the platform layer's file calls on a fresh temporary folder per test: path lookup in
 * any letter case, listing by mask, copying with an overwrite flag and the source's time,
 * deleting, and changing the current folder. Each run makes its folder from the process id and a
 * counter. TearDown restores the starting current folder before removing it, since several tests
 * move into it. It also checks the Windows folder lookup, telling programs by their first bytes,
 * and converting the system's 8-bit text to UTF-8.
 */
#include "platform/Platform.h"
#include "platform/WindowsDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include "platform/windows/AnsiText.h"

#include <process.h>
// The process id goes into the folder name, so test processes running side by side do not collide.
#define DAU_GETPID _getpid
#else
#include <unistd.h>
#define DAU_GETPID getpid
#endif

namespace fs = std::filesystem;

namespace {

// Binary mode writes exactly the given bytes, with no newline translation on Windows.
void writeText(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PlatformFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counts fixture runs in this process; together with the pid it makes each folder name
        // unique. remove_all clears any leftover of that name first.
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("dau_files_" + std::to_string(DAU_GETPID()) + "_" + std::to_string(++counter));
        fs::remove_all(root_);
        fs::create_directories(root_);
        startFolder_ = fs::current_path();
    }
    void TearDown() override {
        std::error_code ec;
        // Restored first, so the folder removed next is not the current one.
        fs::current_path(startFolder_, ec);
        fs::remove_all(root_, ec);
    }
    // The path under root_ as text, the form the platform calls take.
    std::string at(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
    fs::path startFolder_;
};

TEST_F(PlatformFiles, FindPathFindsNestedNamesInAnyLetterCase) {
    fs::create_directories(root_ / "Alpha" / "Beta");
    writeText(root_ / "Alpha" / "Beta" / "Gamma.txt", "x");
    const fs::path onDisk = root_ / "Alpha" / "Beta" / "Gamma.txt";

    // The third query uses backslashes, so lookup must accept them as separators on every
    // platform.
    for (const std::string& query : {at("Alpha/Beta/Gamma.txt"), at("alpha/BETA/gamma.TXT"),
                                     root_.string() + "\\ALPHA\\beta\\Gamma.txt"}) {
        const std::optional<std::string> found = platform::findPath(query);
        ASSERT_TRUE(found.has_value()) << query;
        EXPECT_TRUE(fs::equivalent(*found, onDisk)) << *found;
#ifndef _WIN32
        // The answer names the entry as it is written on disk.
        EXPECT_EQ(*found, onDisk.string());
#endif
        EXPECT_TRUE(platform::exists(query));
    }
    const std::optional<std::string> folder = platform::findPath(at("ALPHA"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(fs::equivalent(*folder, root_ / "Alpha"));

    // A file used as a folder, a name at the wrong level and an empty string all give no result.
    for (const std::string& missing : {at("alpha/beta/delta.txt"), at("alpha/gamma.txt/beta"),
                                       at("Beta/Gamma.txt"), std::string()}) {
        EXPECT_FALSE(platform::findPath(missing).has_value()) << missing;
        EXPECT_FALSE(platform::exists(missing)) << missing;
    }
}

TEST_F(PlatformFiles, ListNamesFiltersByMaskSkipsDotNamesAndSortsWithoutCase) {
    writeText(root_ / "SCRIPT_ERRO_B.TXT", "b");
    writeText(root_ / "script_erro_a.txt", "a");
    fs::create_directory(root_ / "SCRIPT_ERRO_OLD");
    writeText(root_ / ".SCRIPT_ERRO", "hidden");
    writeText(root_ / "SCRIPT_ER.TXT", "short");
    writeText(root_ / "other.txt", "other");

    // The expected order ignores case, so "script_erro_a" comes before "SCRIPT_ERRO_B". The folder
    // is listed, while the dot-name and the too-short "SCRIPT_ER.TXT" are not.
    const std::vector<std::string> errors = {"script_erro_a.txt", "SCRIPT_ERRO_B.TXT",
                                             "SCRIPT_ERRO_OLD"};
    EXPECT_EQ(platform::listNames(root_.string(), "SCRIPT_ERRO*.*"), errors);
    EXPECT_EQ(platform::listNames(root_.string(), "script_erro_?.TXT"),
              (std::vector<std::string>{"script_erro_a.txt", "SCRIPT_ERRO_B.TXT"}));
    // "*" lists every entry except the one starting with a period.
    EXPECT_EQ(platform::listNames(root_.string(), "*"),
              (std::vector<std::string>{"other.txt", "SCRIPT_ER.TXT", "script_erro_a.txt",
                                        "SCRIPT_ERRO_B.TXT", "SCRIPT_ERRO_OLD"}));
    EXPECT_TRUE(platform::listNames(root_.string(), "NOTHING*.*").empty());
    EXPECT_TRUE(platform::listNames(at("missing"), "*").empty());

    // An empty folder means the current one.
    ASSERT_TRUE(platform::setCurrentFolder(root_.string()));
    EXPECT_EQ(platform::listNames("", "SCRIPT_ERRO*.*"), errors);
}

TEST_F(PlatformFiles, CopyFileHonoursOverwriteAndKeepsTheFileTime) {
    writeText(root_ / "source.dll", "new");
    writeText(root_ / "target.dll", "old");
    // Moved back 48 hours, so a copy stamped with the current time would differ from the source.
    const auto past = fs::last_write_time(root_ / "source.dll") - std::chrono::hours(48);
    fs::last_write_time(root_ / "source.dll", past);

    // Without overwrite, an existing target makes the copy fail and is left untouched.
    EXPECT_FALSE(platform::copyFile(at("source.dll"), at("target.dll"), false));
    EXPECT_EQ(readText(root_ / "target.dll"), "old");

    EXPECT_TRUE(platform::copyFile(at("source.dll"), at("target.dll"), true));
    EXPECT_EQ(readText(root_ / "target.dll"), "new");
    EXPECT_EQ(fs::last_write_time(root_ / "target.dll"), past);

    EXPECT_TRUE(platform::copyFile(at("source.dll"), at("fresh.dll"), false));
    EXPECT_EQ(readText(root_ / "fresh.dll"), "new");

    // A missing source or a missing target folder fails, and no target is created.
    EXPECT_FALSE(platform::copyFile(at("missing.dll"), at("other.dll"), true));
    EXPECT_FALSE(fs::exists(root_ / "other.dll"));
    EXPECT_FALSE(platform::copyFile(at("source.dll"), at("no_folder/x.dll"), true));
}

#ifndef _WIN32
// Off Windows, the target's folder and file are found in any letter case. The existing entry is
// written over, and no second file in other case appears; the count of two entries under root_
// proves it.
TEST_F(PlatformFiles, CopyFileWritesOverAnExistingNameInAnotherLetterCase) {
    writeText(root_ / "source.dll", "new");
    fs::create_directory(root_ / "Dlls");
    writeText(root_ / "Dlls" / "LIBMYSQL2.DLL", "old");

    EXPECT_FALSE(platform::copyFile(at("SOURCE.DLL"), at("dlls/libmysql2.dll"), false));
    EXPECT_TRUE(platform::copyFile(at("SOURCE.DLL"), at("dlls/libmysql2.dll"), true));
    EXPECT_EQ(readText(root_ / "Dlls" / "LIBMYSQL2.DLL"), "new");
    EXPECT_TRUE(platform::copyFile(at("source.dll"), at("DLLS/libmysql.dll"), false));
    EXPECT_EQ(readText(root_ / "Dlls" / "libmysql.dll"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
}
#endif

TEST_F(PlatformFiles, DeleteFileRemovesFilesOnly) {
    writeText(root_ / "gone.txt", "x");
    fs::create_directory(root_ / "folder");

    EXPECT_TRUE(platform::deleteFile(at("gone.txt")));
    EXPECT_FALSE(fs::exists(root_ / "gone.txt"));
    // A second delete of the same name fails, as does deleting a folder or an empty name.
    EXPECT_FALSE(platform::deleteFile(at("gone.txt")));
    EXPECT_FALSE(platform::deleteFile(at("folder")));
    EXPECT_TRUE(fs::is_directory(root_ / "folder"));
    EXPECT_FALSE(platform::deleteFile(""));
}

TEST_F(PlatformFiles, CurrentFolderRoundTrip) {
    fs::create_directory(root_ / "Work");
    const std::string before = platform::currentFolder();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(fs::equivalent(before, fs::current_path()));

    ASSERT_TRUE(platform::setCurrentFolder(at("Work")));
    const std::string inside = platform::currentFolder();
    EXPECT_TRUE(fs::equivalent(inside, root_ / "Work"));
    // The reported folder has no trailing separator.
    EXPECT_NE(inside.back(), platform::separator());

    // Failed changes leave the current folder where it was.
    EXPECT_FALSE(platform::setCurrentFolder(at("missing")));
    EXPECT_FALSE(platform::setCurrentFolder(""));
    EXPECT_EQ(platform::currentFolder(), inside);

    // A relative name is found from the current folder, in any letter case.
    ASSERT_TRUE(platform::setCurrentFolder(root_.string()));
    ASSERT_TRUE(platform::setCurrentFolder("WORK"));
    EXPECT_TRUE(fs::equivalent(platform::currentFolder(), root_ / "Work"));

    ASSERT_TRUE(platform::setCurrentFolder(before));
    EXPECT_EQ(platform::currentFolder(), before);
}

// ExtractWindowsDir and windowsFolder give the same text. It is empty off Windows. On Windows it
// is an existing folder under 144 characters, with no trailing backslash unless it is a
// three-character drive root.
TEST(WindowsFolder, IsAnExistingFolderWithoutTrailingSeparatorOrEmpty) {
    const std::string folder = platform::ExtractWindowsDir();
    EXPECT_EQ(folder, platform::windowsFolder());
#ifdef _WIN32
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_LT(folder.size(), 144u);
    if (folder.size() > 3) {
        EXPECT_NE(folder.back(), '\\');
    }
#else
    EXPECT_TRUE(folder.empty());
#endif
}

// Whether a downloaded service program may take the place of the running one.
TEST_F(PlatformFiles, ProgramsAreToldByTheirFirstBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool windowsProgram;
        bool posixProgram;
    };
    // Each case records the expected answer for both platforms; only the one for the platform
    // being built is checked.
    const std::vector<Case> cases{
        {"exe", std::string("MZ\x90\0\3\0\0\0", 8) + "resto", true, false},
        {"elf", std::string("\177ELF\2\1\1\0", 8), false, true},
        {"script", "#!/bin/sh\nexit 0\n", false, true},
        {"pagina", "<html><body>Servico em manutencao</body></html>", false, false},
        {"um byte", "M", false, false},
        {"vazio", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(root_ / c.name, c.bytes);
#ifdef _WIN32
        EXPECT_EQ(platform::beginsAsProgram((root_ / c.name).string()), c.windowsProgram);
#else
        EXPECT_EQ(platform::beginsAsProgram((root_ / c.name).string()), c.posixProgram);
#endif
    }
    // A file that does not exist is not taken as a program.
    EXPECT_FALSE(platform::beginsAsProgram((root_ / "falta").string()));
}

// A file name with accents, as the system's 8-bit texts carry it, reaches the user's messages
// (UTF-8) as the same letters.
TEST(SystemText, AccentedNameBecomesTheSameLettersInUtf8) {
    // The accented letters are written as escaped UTF-8 bytes, so the expected text does not
    // depend on the source file's encoding.
    const std::string utf8 = "Servi\xc3\xa7o Fiscal \xc3\x81gil.exe";
#ifdef _WIN32
    // On Windows, the same letters in the system's 8-bit code page; elsewhere the system text is
    // already UTF-8.
    const std::string system = platform::toAnsi(L"Servi\u00e7o Fiscal \u00c1gil.exe");
#else
    const std::string system = utf8;
#endif
    EXPECT_EQ(platform::systemTextToUtf8(system), utf8);
    EXPECT_EQ(platform::systemTextToUtf8("Servidor.exe"), "Servidor.exe");
    EXPECT_EQ(platform::systemTextToUtf8(""), "");
}

} // namespace
