// The report a failing script leaves: its name and its exact bytes.
#include "scripts/FailureReport.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using Lines = std::vector<std::string>;

// TROCA_CARACTER replaces each occurrence of one character with a whole string. That string may be
// empty, which deletes the character, or longer than one character. Empty input gives empty
// output.
TEST(FailureReport, TrocaCaracterReplacesEveryOccurrence) {
    EXPECT_EQ(scripts::TROCA_CARACTER("25/03/2024", '/', "-"), "25-03-2024");
    EXPECT_EQ(scripts::TROCA_CARACTER("14:05:09", ':', "-"), "14-05-09");
    EXPECT_EQ(scripts::TROCA_CARACTER("a:b", ':', ""), "ab");
    EXPECT_EQ(scripts::TROCA_CARACTER("a:b", ':', "<>"), "a<>b");
    EXPECT_EQ(scripts::TROCA_CARACTER("", ':', "-"), "");
}

// reportFileName turns the date's slashes and the time's colons into dashes. It puts the entry
// after a space and appends ".TXT" after any extension the entry already has. The result is joined
// to the folder with the platform's own separator.
TEST(FailureReport, NameHoldsDateTimeAndEntryAsAFileName) {
    const std::string sep(1, std::filesystem::path::preferred_separator);
    EXPECT_EQ(scripts::reportFileName("/inst", "25/03/2024", "14:05:09", "F-DADOS"),
              "/inst" + sep + "SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-DADOS.TXT");
    // A path entry stays inside the report folder.
    EXPECT_EQ(
        scripts::reportFileName("/inst", "25/03/2024", "14:05:09", "F-C:\\DADOS\\BASE \"1\".FDB"),
        "/inst" + sep + "SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-C__DADOS_BASE _1_.FDB.TXT");
    // Each slash, backslash, colon, quote, asterisk, question mark, bar or angle bracket in the
    // entry becomes an underscore, so the name cannot leave the folder. Spaces and dots are kept.
    EXPECT_EQ(scripts::reportFileName("/inst", "25/03/2024", "14:05:09", "F-/srv/a*b?|<>.fdb"),
              "/inst" + sep + "SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-_srv_a_b____.fdb.TXT");
}

// reportLines puts a comment block holding the error before the script. It rewrites "SET CMDSEP"
// as "SET TERM" only where it is written in upper case, each time on a line, including one inside
// a trailing comment. The lower-case line stays as written.
TEST(FailureReport, LinesHeadTheScriptAndWriteSetTermBack) {
    const Lines script{"SET CMDSEP  ^ ;",
                       "CREATE PROCEDURE P AS BEGIN END^",
                       "SET CMDSEP  ; ^",
                       " ",
                       "set cmdsep ^ ;",
                       "  SET CMDSEP !! ; -- SET CMDSEP",
                       " ",
                       "update versao set versao='0051';"};
    // The error text keeps its inner CR LF inside one element, framed by space-only lines.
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
    EXPECT_EQ(scripts::reportLines("Token unknown\r\nline 1, column 5", script), expected);
}

// writeReport ends every element with CR LF, even one already holding CR LF or an empty one. It
// writes non-ASCII bytes unchanged and truncates the older, longer file. It returns nullopt on
// success.
TEST(FailureReport, IsWrittenWithCrLfAndReplacesAnOlderFile) {
    ScratchFolder folder;
    const std::string path = folder.write("r.TXT", "older and longer content");
    EXPECT_EQ(scripts::writeReport(path, {"/* ERRO: ", "a\r\nb", "", "ção"}), std::nullopt);
    EXPECT_EQ(folder.read("r.TXT"), "/* ERRO: \r\na\r\nb\r\n\r\nção\r\n");
}

// A failed write returns a message instead of throwing. The text for a blocked path differs from
// the text for a missing parent folder.
TEST(FailureReport, AFileThatCannotBeWrittenGivesTheReason) {
    ScratchFolder folder;
    // A folder standing where the file should go fails for root too.
    std::filesystem::create_directory(folder.file("taken.TXT"));
    const auto problem = scripts::writeReport(folder.file("taken.TXT"), {"x"});
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("não foi possível"), std::string::npos) << *problem;
    const auto missing = scripts::writeReport(folder.file("no/such/folder/r.TXT"), {"x"});
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->find("pasta não encontrada"), std::string::npos) << *missing;
}
