// The report a failing script leaves: its name and its exact bytes.
#include "scripts/FailureReport.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

using Lines = std::vector<std::string>;

// One character is swapped for a string of any length, including empty, at every place it occurs.
TEST(FailureReport, TrocaCaracterReplacesEveryOccurrence) {
    EXPECT_EQ(scripts::TROCA_CARACTER("25/03/2024", '/', "-"), "25-03-2024");
    EXPECT_EQ(scripts::TROCA_CARACTER("14:05:09", ':', "-"), "14-05-09");
    EXPECT_EQ(scripts::TROCA_CARACTER("a:b", ':', ""), "ab");
    EXPECT_EQ(scripts::TROCA_CARACTER("a:b", ':', "<>"), "a<>b");
    EXPECT_EQ(scripts::TROCA_CARACTER("", ':', "-"), "");
}

TEST(FailureReport, NameHoldsDateTimeAndEntryAsAFileName) {
    // The separator between folder and name is the platform's own, so the expected value is built
    // with it too.
    const std::string sep(1, std::filesystem::path::preferred_separator);
    EXPECT_EQ(scripts::reportFileName("/inst", "25/03/2024", "14:05:09", "F-DADOS"),
              "/inst" + sep + "SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-DADOS.TXT");
    // A path entry stays inside the report folder.
    EXPECT_EQ(
        scripts::reportFileName("/inst", "25/03/2024", "14:05:09", "F-C:\\DADOS\\BASE \"1\".FDB"),
        "/inst" + sep + "SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-C__DADOS_BASE _1_.FDB.TXT");
    EXPECT_EQ(scripts::reportFileName("/inst", "25/03/2024", "14:05:09", "F-/srv/a*b?|<>.fdb"),
              "/inst" + sep + "SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-_srv_a_b____.fdb.TXT");
}

TEST(FailureReport, LinesHeadTheScriptAndWriteSetTermBack) {
    const Lines script{"SET CMDSEP  ^ ;",
                       "CREATE PROCEDURE P AS BEGIN END^",
                       "SET CMDSEP  ; ^",
                       " ",
                       "set cmdsep ^ ;",
                       "  SET CMDSEP !! ; -- SET CMDSEP",
                       " ",
                       "update versao set versao='0051';"};
    // The engine's error text heads the report inside a comment block, with its own CR LF left in
    // the line.
    const Lines expected{"/* ERRO: ",
                         " ",
                         "Token unknown\r\nline 1, column 5",
                         " ",
                         ".....  */",
                         " ",
                         "SET TERM  ^ ;",
                         "CREATE PROCEDURE P AS BEGIN END^",
                         "SET TERM  ; ^",
                         " ",
                         "set cmdsep ^ ;",
                         "  SET TERM !! ; -- SET TERM",
                         " ",
                         "update versao set versao='0051';"};
    // Every upper-case SET CMDSEP in a line becomes SET TERM wherever it stands, even after a
    // comment mark, while the lower-case set cmdsep line is left; leading blanks and the double
    // space are kept.
    EXPECT_EQ(scripts::reportLines("Token unknown\r\nline 1, column 5", script), expected);
}

TEST(FailureReport, IsWrittenWithCrLfAndReplacesAnOlderFile) {
    ScratchFolder folder;
    const std::string path = folder.write("r.TXT", "older and longer content");
    const scripts::ReportWrite written =
        scripts::writeReport(path, {"/* ERRO: ", "a\r\nb", "", "ção"});
    EXPECT_TRUE(written.onDisk);
    EXPECT_EQ(written.problem, std::nullopt);
    // Each line gets CR LF after it, an embedded CR LF stays, an empty line gives a bare CR LF,
    // and the bytes of ção pass through unchanged; nothing of the older, longer content survives.
    EXPECT_EQ(folder.read("r.TXT"), "/* ERRO: \r\na\r\nb\r\n\r\nção\r\n");
}

TEST(FailureReport, AFileThatCannotBeWrittenGivesTheReason) {
    ScratchFolder folder;
    // A folder standing where the file should go fails for root too.
    std::filesystem::create_directory(folder.file("taken.TXT"));
    const auto taken = scripts::writeReport(folder.file("taken.TXT"), {"x"});
    EXPECT_FALSE(taken.onDisk);
    ASSERT_TRUE(taken.problem.has_value());
    EXPECT_NE(taken.problem->find("não foi possível"), std::string::npos) << *taken.problem;
    // A missing parent folder gives a different reason from a path that is taken.
    const auto missing = scripts::writeReport(folder.file("no/such/folder/r.TXT"), {"x"});
    EXPECT_FALSE(missing.onDisk);
    ASSERT_TRUE(missing.problem.has_value());
    EXPECT_NE(missing.problem->find("pasta não encontrada"), std::string::npos) << *missing.problem;
}

#ifndef _WIN32
// A disk that fills up half-way (here a file-size limit, which fails writes the same way): the
// part written stays, error text first, and the reason says so.
TEST(FailureReport, AReportCutShortKeepsItsBeginning) {
    ScratchFolder folder;
    const std::string path = folder.file("r.TXT");
    const std::vector<std::string> lines{"/* ERRO: ", " ", "Table unknown NADA",  " ",
                                         ".....  */", " ", std::string(5000, 'x')};
    // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending the
    // test process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // 100 bytes: room for the header lines but not for the 5000-byte line.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const scripts::ReportWrite written = scripts::writeReport(path, lines);
    // The old limit comes back before any check, so an assertion that returns early cannot leave
    // the process limited.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

    // onDisk stays true because part of the report is on disk; the problem text says it is
    // partial.
    EXPECT_TRUE(written.onDisk);
    ASSERT_TRUE(written.problem.has_value());
    EXPECT_NE(written.problem->find("em parte"), std::string::npos) << *written.problem;
    const std::string kept = folder.read("r.TXT");
    EXPECT_EQ(kept.size(), 100u);
    // rfind at position 0 checks that the kept bytes begin with the header lines.
    EXPECT_EQ(kept.rfind("/* ERRO: \r\n \r\nTable unknown NADA\r\n", 0), 0u) << kept;
}

#endif

// A long path entry is cut so that the name fits a file system's 255 bytes, never inside a
// character, and the report can then be written.
TEST(FailureReport, ANameTooLongForTheFileSystemIsShortened) {
    ScratchFolder folder;
    struct Case {
        const char* what;
        std::string entry;
    };
    // The cut falls on the second byte of "ç".
    const std::string accented = "F-/dados/" + std::string(203, 'a') + "ção";
    for (const Case& c :
         {Case{"ASCII path of 234 characters", "F-/" + std::string(230, 'd') + ".fdb"},
          Case{"an accented letter where the cut falls", accented},
          Case{"short entry untouched", "F-DADOS"}}) {
        SCOPED_TRACE(c.what);
        const std::string path =
            scripts::reportFileName(folder.path(), "25/03/2024", "14:05:09", c.entry);
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_LE(name.size(), scripts::kMaxFileNameBytes);
#ifdef _WIN32
        EXPECT_LE(path.size(), scripts::kMaxPathBytes);
#endif
        EXPECT_EQ(name.rfind("SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".TXT");
        // Never half a character: the name is still valid UTF-8 (no lone lead byte before ".TXT").
        const unsigned char last = static_cast<unsigned char>(name[name.size() - 5]);
        // The byte before .TXT must be ASCII or a continuation byte (10xxxxxx), never a lead byte
        // left alone.
        EXPECT_TRUE(last < 0x80 || (last & 0xC0) == 0x80) << name;
        const scripts::ReportWrite written = scripts::writeReport(path, {"x"});
        EXPECT_TRUE(written.onDisk);
        EXPECT_EQ(written.problem, std::nullopt) << *written.problem;
    }
    // Date and time parts are used as given, with no zero padding added.
    EXPECT_EQ(std::filesystem::path(scripts::reportFileName("/i", "1/2/3", "4:5:6", "F-DADOS"))
                  .filename()
                  .string(),
              "SCRIPT_ERRO_DT_1-2-3_HR_4-5-6 F-DADOS.TXT");
}
