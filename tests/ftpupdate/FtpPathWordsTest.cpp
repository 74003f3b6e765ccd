/*
 * Checks two path and listing helpers. PASTA_ACIMA cuts a path at its last separator, and
 * ULTIMA_PALAVRA takes the last space-separated word of a listing line. Together they derive
 * folders and file names for the FTP update.
 */
#include "ftpupdate/PathWords.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ftpupdate::PASTA_ACIMA;
using ftpupdate::ULTIMA_PALAVRA;

// Everything from the last backslash onward is removed. A path with no backslash comes back
// unchanged, and a lone backslash becomes empty.
TEST(FtpPathWords, PastaAcimaRemovesUpToTheLastBackslash) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\SIS\\Arquivos_Dlls\\", "C:\\SIS\\Arquivos_Dlls"},
        {"C:\\SIS\\Arquivos_Dlls", "C:\\SIS"},
        {"C:\\SIS", "C:"},
        {"C:\\", "C:"},
        {"\\", ""},
        {"SIS", "SIS"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PASTA_ACIMA(c.path), c.expected) << c.path;
    // Twice over the DLL folder gives the installation folder, with or without its trailing
    // backslash telling them apart.
    EXPECT_EQ(PASTA_ACIMA(PASTA_ACIMA("C:\\SIS\\Arquivos_Dlls\\")) + "\\NFe\\SatPonteServer.exe",
              "C:\\SIS\\NFe\\SatPonteServer.exe");
    // Without the trailing backslash, the first call already removes "Arquivos_Dlls", so the
    // second call climbs to "C:".
    EXPECT_EQ(PASTA_ACIMA(PASTA_ACIMA("C:\\SIS\\Arquivos_Dlls")) + "\\NFe\\SatPonteServer.exe",
              "C:\\NFe\\SatPonteServer.exe");
    // An empty path stays empty through both calls, so only the appended suffix remains.
    EXPECT_EQ(PASTA_ACIMA(PASTA_ACIMA("")) + "\\NFe\\SatPonteServer.exe",
              "\\NFe\\SatPonteServer.exe");
}

#ifndef _WIN32
// On POSIX a slash also counts as a separator, and the last separator of either kind is the cut
// point.
TEST(FtpPathWords, PastaAcimaTakesSlashesOnPosix) {
    EXPECT_EQ(PASTA_ACIMA("/opt/sis/Arquivos_Dlls/"), "/opt/sis/Arquivos_Dlls");
    EXPECT_EQ(PASTA_ACIMA("/opt/sis/Arquivos_Dlls"), "/opt/sis");
    EXPECT_EQ(PASTA_ACIMA("/opt/sis\\x"), "/opt/sis");
}
#endif

// Surrounding spaces and the carriage return are ignored. A link yields its target, and a name
// with spaces yields only its last word. The last two cases fix how far an over-long word is cut
// short.
TEST(FtpPathWords, UltimaPalavraTakesTheTextAfterTheLastSpace) {
    struct Case {
        std::string line;
        std::string expected;
    } cases[] = {
        {"-rw-r--r--   1 remsup   remsup     12345 Mar 15  2021 fbclient.dll", "fbclient.dll"},
        {"  -rw-r--r-- 1 u g 1 Mar 15 10:42 nfe.dll  \r", "nfe.dll"},
        {"03-15-21  10:42AM  12345 libnfe.dll", "libnfe.dll"},
        {"-rw-r--r-- 1 u g 1 Mar 15 10:42 nome com espaco.dll", "espaco.dll"},
        {"lrwxrwxrwx 1 u g 7 Mar 15 10:42 link -> alvo.dll", "alvo.dll"},
        {"semespaco", "semespaco"},
        {"", ""},
        {"   ", ""},
        {"a\tb", "a\tb"}, // only spaces divide words
        {"x " + std::string(1200, 'z'), std::string(999, 'z')},
        {std::string(1200, 'z'), std::string(1000, 'z')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ULTIMA_PALAVRA(c.line), c.expected) << c.line.substr(0, 60);
}

} // namespace
