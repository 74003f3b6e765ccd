#include "discovery/InstallationRoot.h"

#include <gtest/gtest.h>

namespace {

// One case: the two configuration lines and the root expected from them.
struct RootCase {
    const char* line4;
    const char* line5;
    const char* root;
};

TEST(ConfigInstallationRoot, DerivesTheRootFromLineFiveOrLineFour) {
    const RootCase cases[] = {
        {"C:\\SIS\\Arquivos_Dlls\\", "", "C:\\SIS\\"},
        {"C:\\SIS\\Arquivos_Dlls\\", "C:\\SIS\\PROG.EXE", "C:\\SIS\\"},
        {"C:\\SIS\\Arquivos_Dlls\\", " \t ", "C:\\SIS\\"},
        {"C:\\SIS\\Arquivos_Dlls\\", "D:\\APP\\SUB\\", "D:\\APP\\"},
        // Line 5 is used untrimmed: its trailing blank is the character removed first.
        {"C:\\SIS\\Arquivos_Dlls\\", " D:\\APP\\A.EXE ", " D:\\APP\\"},
        {"C:\\SIS\\Arquivos_Dlls", "", "C:\\SIS\\"},
        {"\\\\", "", "\\"},
        {"/opt/sis/dlls/", "", "/opt/sis/"},
        {"C:/SIS/Arquivos_Dlls/", "", "C:/SIS/"},
        {"C:\\SIS/dlls\\", "", "C:\\SIS/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(discovery::installationRoot(c.line4, c.line5), c.root)
            << "line 4 [" << c.line4 << "] line 5 [" << c.line5 << "]";
}

// "C:\" loses its backslash as the first character dropped and is left with no separator, so the
// result is empty.
TEST(ConfigInstallationRoot, IsNotFoundWhenNoSeparatorIsLeft) {
    const RootCase cases[] = {
        {"", "", ""},
        {"Arquivos_Dlls", "", ""},
        {"Arquivos_Dlls\\", "", ""},
        {"C:\\", "", ""},
        {"\\", "   ", ""},
        // A non-blank line 5 wins even when only line 4 holds a separator.
        {"C:\\SIS\\Arquivos_Dlls\\", "PROG.EXE", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(discovery::installationRoot(c.line4, c.line5), c.root)
            << "line 4 [" << c.line4 << "] line 5 [" << c.line5 << "]";
}

} // namespace
