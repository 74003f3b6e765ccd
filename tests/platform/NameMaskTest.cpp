/*
 * A table of name and mask pairs for platform::matchesMask, checked in a loop that prints both
 * strings on failure. The cases pin down letter case being ignored, the '*' and '?' wildcards, and
 * a trailing ".*" that also accepts names without a period. They also cover backtracking over
 * several stars, and an empty mask or empty name not matching.
 */
#include "platform/NameMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row: the name tested, the mask, and whether a match is expected.
struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

TEST(NameMask, MatchesAsWindowsFindsFiles) {
    // "AB" fails "A.*" because the part before the period must still match "A" exactly; only what
    // follows it is optional.
    const MaskCase cases[] = {
        {"SCRIPT_ERRO_DT_25-03-2024_HR_14-05-09 F-DADOS.TXT", "SCRIPT_ERRO_DT_*.TXT", true},
        {"script_erro_dt_1.txt", "SCRIPT_ERRO_DT_*.TXT", true},
        {"SCRIPT_ERRO_DT_1.TXT.BAK", "SCRIPT_ERRO_DT_*.TXT", false},
        {"SCRIPT_ERRO_B.TXT", "SCRIPT_ERRO*.*", true},
        {"script_erro_a.txt", "SCRIPT_ERRO*.*", true},
        // A trailing ".*" also takes names without a period.
        {"SCRIPT_ERRO_OLD", "SCRIPT_ERRO*.*", true},
        {"SCRIPT_ERRO", "SCRIPT_ERRO*.*", true},
        {"A", "A.*", true},
        {"AB", "A.*", false},
        {"A.B.C", "A.*", true},
        {"README", "*.*", true},
        {"SCRIPT_ERR.TXT", "SCRIPT_ERRO*.*", false},
        {"MY_SCRIPT_ERRO.TXT", "SCRIPT_ERRO*.*", false},
        {"anything", "*", true},
        {"fbclient.dll", "FBCLIENT.DLL", true},
        {"fbclient.dl", "FBCLIENT.DLL", false},
        {"fbclient.dlll", "FBCLIENT.DLL", false},
        // '?' is exactly one character.
        {"ab.txt", "a?.txt", true},
        {"a.txt", "a?.txt", false},
        {"abc.txt", "a?.txt", false},
        // Several stars need backtracking.
        {"abcabcabd", "*abc*abd", true},
        {"abcabcabe", "*abc*abd", false},
        {"x.tar.gz", "*.gz", true},
        {"x.tar.gz", "*.tar", false},
        // Nothing matches an empty mask, and an empty name is no entry.
        {"a", "", false},
        {"", "*", false},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(platform::matchesMask(c.name, c.mask), c.matches)
            << "name \"" << c.name << "\", mask \"" << c.mask << '"';
    }
}

} // namespace
