// The statements of the script update, character for character, and the progress position.
#include "scripts/ScriptStatements.h"

#include <gtest/gtest.h>

// Compared byte for byte, including which statements end in a semicolon and which do not.
TEST(ScriptStatements, AreTheWrittenConcatenations) {
    EXPECT_EQ(scripts::versaoExistsSql(),
              "SELECT COUNT(*) CT FROM RDB$RELATION_FIELDS where RDB$FIELD_NAME='VERSAO' AND "
              "RDB$RELATION_NAME='VERSAO'");
    EXPECT_EQ(scripts::createVersaoSql(), "CREATE TABLE VERSAO (VERSAO VARCHAR(10));");
    EXPECT_EQ(scripts::insertFirstVersaoSql(), "insert into versao (versao) values ('0');");
    EXPECT_EQ(scripts::readVersaoSql(), "select versao from versao");
    EXPECT_EQ(scripts::versionUpdateSql("0050"), "update versao set versao='0050';");
    EXPECT_EQ(scripts::countPendingSql("FISCAL", "0049"),
              "select count(*) ct from scripts where programa='FISCAL' and versao>'0049' and "
              "liberado='S' order by versao");
    // An empty version still gives versao>'', so every released script with a non-empty version
    // counts as newer.
    EXPECT_EQ(scripts::listPendingSql("FISCAL", ""),
              "select programa,versao from scripts where programa='FISCAL' and versao>'' and "
              "liberado='S' order by versao");
}

TEST(ScriptStatements, DoubleTheQuotesOfSplicedValues) {
    // A single quote in a spliced value is doubled so the value stays one literal: 1' or '1
    // becomes '1'' or ''1'.
    EXPECT_EQ(scripts::versionUpdateSql("1' or '1"), "update versao set versao='1'' or ''1';");
    EXPECT_EQ(scripts::countPendingSql("FISCAL", "x'"),
              "select count(*) ct from scripts where programa='FISCAL' and versao>'x''' and "
              "liberado='S' order by versao");
    EXPECT_EQ(scripts::scriptTextSql("FISCAL", "0'1"),
              "select texto from scripts where programa='FISCAL' and versao='0''1'");
}

TEST(ScriptProgress, RoundsHalvesToEvenAndNeverPassesAHundred) {
    struct Case {
        int pending, done, position;
    };
    // The position is done/pending*100 rounded half to even and capped at 100, with 100 when
    // pending is 0: 3/8 = 37.5 gives 38, 5/8 = 62.5 gives 62, 1/200 = 0.5 gives 0, and 3 done of 2
    // still gives 100.
    const Case cases[] = {
        {3, 1, 33},  {3, 2, 67},  {3, 3, 100}, {8, 1, 12},  // 12.5 -> 12
        {8, 3, 38},  {8, 5, 62},  {8, 7, 88},  {200, 1, 0}, // 37.5 -> 38, 62.5 -> 62
        {1, 1, 100}, {2, 3, 100}, {0, 1, 100}, {0, 0, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scripts::progressPosition(c.pending, c.done), c.position)
            << c.pending << "/" << c.done;
    }
}
