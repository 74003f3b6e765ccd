// The rewrite of a stored script before it runs, and the split of a stored text into lines.
#include "scripts/ScriptText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace {

// Wraps one line in a list, since prepareScriptLines changes the list in place, and answers that
// line.
std::string rewritten(const std::string& line) {
    Lines lines{line};
    scripts::prepareScriptLines(lines);
    return lines[0];
}

} // namespace

TEST(PreparaScript, RewritesCommitWorkAndSetTermLines) {
    struct Case {
        const char* stored;
        const char* run;
    };
    const Case cases[] = {
        {"COMMIT WORK;", " "},
        {"commit work;", " "},
        {"  Commit Work ;", " "},
        {"COMMIT;", "COMMIT;"},
        {"UPDATE T SET A = 1; COMMIT WORK;", " "},
        {"SET TERM ^ ;", "SET CMDSEP  ^ ;"},
        {"set term ; ^", "SET CMDSEP  ; ^"},
        {"  SET TERM !! ;", "SET CMDSEP  !! ;"},
        {"\tset term ^ ;\t", "SET CMDSEP  ^ ;"},
        {"/* SET TERM */", "SET CMDSEP ERM */"},
        {"INSERT INTO T VALUES ('set term');", "SET CMDSEP NTO T VALUES ('SET TERM');"},
        {"SET TERM", "SET CMDSEP "},
        {"select 'ç' from t", "select 'ç' from t"},
        // Only a to z change case: accented letters stay as stored.
        {"set term é ;", "SET CMDSEP  é ;"},
        // Both passes: a line blanked by the first is no SET TERM any more.
        {"SET TERM ^ ; COMMIT WORK", " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rewritten(c.stored), c.run) << c.stored;
    }
}

TEST(PreparaScript, KeepsAHundredCharactersAfterTheCommand) {
    const std::string terminator(150, '#');
    const std::string line = "SET TERM " + terminator;
    // Of 150 # after SET TERM, the 100 characters kept from position 8 are one space and 99 #.
    EXPECT_EQ(rewritten(line), "SET CMDSEP  " + std::string(99, '#'));
    EXPECT_EQ(rewritten(line).size(), std::string("SET CMDSEP ").size() + 100);
}

TEST(PreparaScript, LeavesOtherLinesAndTheirOrderAlone) {
    Lines lines{"CREATE TABLE T (A INTEGER);", "", "  ", "commit work;",
                "INSERT INTO T VALUES (1);"};
    scripts::prepareScriptLines(lines);
    // Empty and blank-only lines are left as they are; only the COMMIT WORK line turns into one
    // space.
    EXPECT_EQ(lines,
              (Lines{"CREATE TABLE T (A INTEGER);", "", "  ", " ", "INSERT INTO T VALUES (1);"}));
}

TEST(ScriptTextLines, EveryLineBreakEndsALineAndBytesStay) {
    struct Case {
        std::string text;
        Lines lines;
    };
    // CR LF, a lone LF and a lone CR each end a line, LF then CR counts as two breaks, a final
    // break adds no empty line, and NUL and non-UTF-8 bytes stay.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        {"  x  \t\n", {"  x  \t"}},
        {std::string("n\0o\xe7\xe3o\n", 7), {std::string("n\0o\xe7\xe3o", 6)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scripts::splitScriptText(c.text), c.lines);
    }
}
