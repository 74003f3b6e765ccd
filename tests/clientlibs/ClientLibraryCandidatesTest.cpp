/*
 * Tests the client-library search: the candidate path lists built for Firebird and MySQL on
 * Windows and POSIX from a folder set (current, program, Windows and DLL folder), the choice of
 * the first candidate that exists among real scratch folders, the folders taken from the running
 * process, and one message text. Expected lists are written out in full, so the order of the rows
 * is part of what is checked.
 */
#include "clientlibs/ClientLibraryCandidates.h"
#include "scripts/ScriptTexts.h"

#include "platform/LibraryNames.h"
#include "platform/Platform.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clientlibs::ClientLibraryFolders;
using platform::OsFlavour;
using Paths = std::vector<std::string>;

// Current folder, then program folder, then SYSWOW64 before system32 for fbclient and then gds32,
// then the Firebird install folders; those take the drive of the Windows folder, E: here, and the
// 3_0 rows have no bin subfolder.
TEST(ArrumaLib, WindowsRowsFollowTheWindowsDrive) {
    const ClientLibraryFolders folders{"D:\\Tarv", "C:\\Tarv\\Prog\\", "E:\\Windows", ""};
    const Paths expected{
        "D:\\Tarv\\fbclient.dll",
        "C:\\Tarv\\Prog\\fbclient.dll",
        "E:\\Windows\\SYSWOW64\\fbclient.dll",
        "E:\\Windows\\system32\\fbclient.dll",
        "E:\\Windows\\SYSWOW64\\gds32.dll",
        "E:\\Windows\\system32\\gds32.dll",
        "E:\\Program Files (x86)\\Firebird\\Firebird_2_0\\bin\\fbclient.dll",
        "E:\\Program Files (x86)\\Firebird\\Firebird_2_1\\bin\\fbclient.dll",
        "E:\\Program Files (x86)\\Firebird\\Firebird_2_5\\bin\\fbclient.dll",
        "E:\\Program Files (x86)\\Firebird\\Firebird_3_0\\fbclient.dll",
        "E:\\Program Files\\Firebird\\Firebird_2_0\\bin\\fbclient.dll",
        "E:\\Program Files\\Firebird\\Firebird_2_1\\bin\\fbclient.dll",
        "E:\\Program Files\\Firebird\\Firebird_2_5\\bin\\fbclient.dll",
        "E:\\Program Files\\Firebird\\Firebird_3_0\\fbclient.dll",
    };
    EXPECT_EQ(clientlibs::firebirdClientCandidates(folders, OsFlavour::Windows), expected);
}

TEST(ArrumaLib, CurrentDriveRootDoublesTheSeparatorAndNoWindowsFolderLeavesTwoRows) {
    const ClientLibraryFolders folders{"C:\\", "C:\\Tarv\\", "", ""};
    EXPECT_EQ(clientlibs::firebirdClientCandidates(folders, OsFlavour::Windows),
              (Paths{"C:\\\\fbclient.dll", "C:\\Tarv\\fbclient.dll"}));
    const ClientLibraryFolders posix{"/srv/tarv", "/opt/daltra/", "", ""};
    EXPECT_EQ(clientlibs::firebirdClientCandidates(posix, OsFlavour::Posix),
              (Paths{"/srv/tarv/libfbclient.so", "/opt/daltra/libfbclient.so"}));
}

// The private copy libmysql2 is looked for in the current, DLL and program folders before libmysql
// in the same three; the DLL folder gets an extra separator even when it already ends in one.
TEST(ArrumaLibMysql, PrivateCopyInAllThreePlacesBeforeTheClient) {
    struct Case {
        ClientLibraryFolders folders;
        OsFlavour os;
        Paths expected;
    };
    const Case cases[] = {
        {{"D:\\Tarv", "C:\\Tarv\\Prog\\", "C:\\Windows", "C:\\Tarv\\Dlls\\"},
         OsFlavour::Windows,
         {"D:\\Tarv\\libmysql2.dll", "C:\\Tarv\\Dlls\\\\libmysql2.dll",
          "C:\\Tarv\\Prog\\libmysql2.dll", "D:\\Tarv\\libmysql.dll",
          "C:\\Tarv\\Dlls\\\\libmysql.dll", "C:\\Tarv\\Prog\\libmysql.dll"}},
        // An empty DLL folder points at the root of the current drive.
        {{"D:\\Tarv", "C:\\Tarv\\Prog\\", "C:\\Windows", ""},
         OsFlavour::Windows,
         {"D:\\Tarv\\libmysql2.dll", "\\libmysql2.dll", "C:\\Tarv\\Prog\\libmysql2.dll",
          "D:\\Tarv\\libmysql.dll", "\\libmysql.dll", "C:\\Tarv\\Prog\\libmysql.dll"}},
        {{"/srv/tarv", "/opt/daltra/", "", "/srv/tarv/dlls/"},
         OsFlavour::Posix,
         {"/srv/tarv/libmysql2.so", "/srv/tarv/dlls//libmysql2.so", "/opt/daltra/libmysql2.so",
          "/srv/tarv/libmysql.so", "/srv/tarv/dlls//libmysql.so", "/opt/daltra/libmysql.so"}},
    };
    // SCOPED_TRACE labels a failure with the case's DLL folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders.dllFolder);
        EXPECT_EQ(clientlibs::mysqlClientCandidates(c.folders, c.os), c.expected);
    }
}

// Ties the MySQL names the host's candidate lists use to the platform layer's constants.
TEST(ClientLibraryNames, MysqlNamesMatchThePlatformLayer) {
    const auto names = platform::clientFileNames(platform::hostFlavour());
    EXPECT_STREQ(names.mysql, platform::kMysqlClientFile);
    EXPECT_STREQ(names.mysqlPrivate, platform::kMysqlPrivateCopyFile);
}

// Real files in three folders: the earliest row that exists wins, whatever else exists.
TEST(ClientLibraryChoice, FirstExistingCandidateWins) {
    // Three empty scratch folders, so both searches first give empty text.
    ScratchFolder current, program, dlls;
    const std::string sep(1, platform::separator());
    const ClientLibraryFolders folders{current.path(), program.path() + sep, "", dlls.path() + sep};
    const auto names = platform::clientFileNames(platform::hostFlavour());

    EXPECT_EQ(clientlibs::findFirebirdClient(folders), "");
    EXPECT_EQ(clientlibs::findMysqlClient(folders), "");

    // Only the program folder holds the Firebird client, so it is chosen; once the current folder
    // has one too, the current folder's earlier row wins.
    const std::string programFb = program.write(names.firebird);
    EXPECT_EQ(clientlibs::findFirebirdClient(folders), programFb);
    const std::string currentFb = current.write(names.firebird);
    EXPECT_EQ(clientlibs::findFirebirdClient(folders), currentFb);

    program.write(names.mysql);
    dlls.write(names.mysql);
    // The client now sits in all three folders, and the current folder's row is the first of them.
    const std::string currentClient = current.write(names.mysql);
    EXPECT_EQ(clientlibs::findMysqlClient(folders), currentClient);
    // A private copy anywhere comes before the client itself, even in the current folder.
    const std::string programCopy = program.write(names.mysqlPrivate);
    EXPECT_EQ(clientlibs::findMysqlClient(folders), programCopy);
    // With the private copy in the program and DLL folders, the DLL folder's row is earlier, and
    // the path keeps that row's doubled separator.
    dlls.write(names.mysqlPrivate);
    EXPECT_EQ(clientlibs::findMysqlClient(folders), dlls.path() + sep + sep + names.mysqlPrivate);
}

TEST(ClientLibraryChoice, FileFoundWithOtherLetterCaseIsRecordedAsOnDisk) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows finds any letter case itself and the path stays as the row names it";
#endif
    ScratchFolder current;
    // On POSIX the capitalised file is found from the lowercase row, and the path returned is
    // spelled as on disk.
    const std::string onDisk = current.write("LIBFBCLIENT.SO");
    const ClientLibraryFolders folders{current.path(), "/nonexistent-dau/", "", ""};
    EXPECT_EQ(clientlibs::firstExistingPath(
                  clientlibs::firebirdClientCandidates(folders, OsFlavour::Posix)),
              onDisk);
}

TEST(ClientLibraryChoice, ProcessFoldersAreTheCurrentAndTheProgramFolder) {
    // The current folder must be the process's current path, the program folder must end in a
    // separator and hold the test executable itself, and the DLL folder passes through unchanged.
    ScratchFolder current(true);
    const ClientLibraryFolders folders = clientlibs::currentClientLibraryFolders("/dlls/");
    EXPECT_EQ(std::filesystem::path(folders.current), std::filesystem::current_path());
    ASSERT_FALSE(folders.program.empty());
    EXPECT_EQ(folders.program.back(), platform::separator());
#ifdef _WIN32
    EXPECT_TRUE(std::filesystem::exists(folders.program + "clientlibs_tests.exe"));
#else
    EXPECT_TRUE(std::filesystem::exists(folders.program + "clientlibs_tests"));
#endif
    EXPECT_EQ(folders.dllFolder, "/dlls/");
}

// Pins the exact text of the missing-client message, accents included.
TEST(ScriptTexts, FirebirdClientMissing) {
    EXPECT_STREQ(scripts::texts::kFirebirdClientMissing,
                 "Arquivo do Firebird fbclient.dll não encontrado.");
}

} // namespace
