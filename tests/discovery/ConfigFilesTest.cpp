/*
 * Tests the readers of an installation's configuration files. These are a line reader with a
 * length cap, Sys_info.INI for the alias, DLL folder and installation root, the company-alias
 * files, dir_sist.cfg, atualiza.cfg with its port check, the marker files and termina_sat.cfg. The
 * readers find their files by name in the current folder, and one of them also looks in its
 * parent. The fixture therefore makes a fresh folder current and restores the old one afterwards.
 * Across the tests, names match in any letter case, lines past the end read as empty, and a file
 * that exists but cannot be read raises ConfigReadError naming it.
 */
#include "discovery/AtualizaCfg.h"
#include "discovery/CompanyAliasSource.h"
#include "discovery/ConfigReadError.h"
#include "discovery/MarkerFiles.h"
#include "discovery/SysInfoFile.h"
#include "discovery/SystemFolderOverride.h"
#include "discovery/TextFileLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Each test works in a fresh folder `inst` inside a fresh temporary folder (its parent) and makes
// `inst` the current folder; the previous current folder comes back afterwards.
class ConfigFiles : public ::testing::Test {
  protected:
    // The previous folder is saved before anything changes. inst_ sits inside base_, so the parent
    // folder, searched by readDllFolder, is scratch as well.
    void SetUp() override {
        previous_ = fs::current_path();
        std::random_device random;
        base_ = fs::temp_directory_path() /
                ("dau-config-" + std::to_string(random()) + "-" + std::to_string(random()));
        inst_ = base_ / "inst";
        fs::create_directories(inst_);
        // The current folder is process-wide; every reader below resolves its bare file names
        // against inst_.
        fs::current_path(inst_);
    }

    void TearDown() override {
        // Restored first, so base_ is no longer the current folder while it is removed.
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }

    // Binary mode keeps CR LF and raw bytes exactly as given. ASSERT_TRUE here returns only from
    // this helper.
    static void write(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good()) << file;
    }

    fs::path previous_;
    fs::path base_;
    fs::path inst_;
};

using Files = std::vector<std::pair<std::string, std::string>>;

// --- Line reading -------------------------------------------------------------------------

TEST_F(ConfigFiles, LinesEndWithCrLfOrLfAndMissingLinesAreEmpty) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines; // lines 1-5
    };
    // In the third case, blanks inside " c " are kept and the sixth line, f, is past the five
    // asked for. The last case uses an explicit length of 10 so the NUL survives; bytes come back
    // untouched.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b", "", "", ""}},
        {"a\nb", {"a", "b", "", "", ""}},
        {"a\r\n\r\n c \r\nd\ne\r\nf", {"a", "", " c ", "d", "e"}},
        {"", {"", "", "", "", ""}},
        {"\r\n\r\n\r\n\r\n", {"", "", "", "", ""}},
        {std::string("x\0y\r\n\xff\xfe\x01\r\n", 10), {std::string("x\0y", 3), "\xff\xfe\x01"}},
    };
    for (const auto& c : cases) {
        write("linhas.txt", c.bytes);
        const auto read = discovery::TextFileLines::read("linhas.txt", 5);
        // Lines are numbered from 1, and any line past the end of the file reads as "".
        for (std::size_t n = 1; n <= 5; ++n) {
            const std::string expected = n <= c.lines.size() ? c.lines[n - 1] : std::string();
            EXPECT_EQ(read.line(n), expected) << "line " << n << " of [" << c.bytes << "]";
        }
    }
}

TEST_F(ConfigFiles, VeryLongLinesAreCutWithoutLosingTheLinesAfterThem) {
    const std::string huge(3 * 1024 * 1024, 'A');
    write("Sys_info.INI", huge + "\r\n" + huge + "\r\n\r\nC:\\SIS\\Arquivos_Dlls\\\r\n");
    const auto read = discovery::TextFileLines::read("Sys_info.INI", 5);
    EXPECT_EQ(read.line(1).size(), discovery::TextFileLines::maxLineLength);
    EXPECT_EQ(read.line(4), "C:\\SIS\\Arquivos_Dlls\\");
    EXPECT_EQ(discovery::readDllFolder(), "C:\\SIS\\Arquivos_Dlls\\");
}

// Every reader reports a file that exists but cannot be read, naming it.
TEST_F(ConfigFiles, AFileThatCannotBeReadIsAConfigReadError) {
    // companyDatabaseAlias appears twice because it reads either file. Sys_info.INI appears twice
    // for its two readers.
    const std::vector<std::pair<std::string, std::function<void()>>> readers = {
        {"Sys_info.INI", [] { discovery::readDllFolder(); }},
        {"Sys_info.INI", [this] { discovery::readSysInfo((inst_ / "Sys_info.INI").string()); }},
        {"TARVEMPRESA.CFG", [] { discovery::companyDatabaseAlias(); }},
        {"SYS_INFO_TARVEMPRESA.INI", [] { discovery::companyDatabaseAlias(); }},
        {"dir_sist.cfg", [] { discovery::readSystemFolderOverride(); }},
        {"atualiza.cfg", [] { discovery::readAtualizaCfg(); }},
    };
    for (const auto& [name, read] : readers) {
        // A folder in the file's place exists under its name but cannot be read as a file.
        fs::create_directory(inst_ / name);
        try {
            read();
            ADD_FAILURE() << name << ": no error";
        } catch (const discovery::ConfigReadError& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        // The empty folder is removed, so the next reader starts without it; some names repeat in
        // the list.
        fs::remove(inst_ / name);
    }
}

#ifndef _WIN32
// The reason is the program's own Portuguese text, not the library's English.
TEST_F(ConfigFiles, AFileWithoutReadPermissionIsAConfigReadError) {
    // Root ignores permission bits, so a mode of 0 would still read. A folder in the file's place
    // gives the error instead.
    if (geteuid() == 0) {
        // Root reads any file: a folder in its place fails the same way.
        fs::create_directory(inst_ / "Sys_info.INI");
    } else {
        write("Sys_info.INI", "a\r\nb\r\nc\r\nC:\\SIS\\dlls\\\r\n");
        // Mode 0 removes every permission, so opening the file fails for an ordinary user.
        ASSERT_EQ(chmod((inst_ / "Sys_info.INI").c_str(), 0), 0);
    }
    try {
        discovery::readDllFolder();
        ADD_FAILURE() << "no error";
    } catch (const discovery::ConfigReadError& e) {
        const std::string text = e.what();
        // The text must start with the program's own wording and carry none of the standard
        // library's stream error text.
        EXPECT_EQ(text.rfind("Não foi possível ler o arquivo \"", 0), 0u) << text;
        EXPECT_EQ(text.find("basic_filebuf"), std::string::npos) << text;
        EXPECT_EQ(text.find("error"), std::string::npos) << text;
    }
}
#endif

// --- Sys_info.INI ---------------------------------------------------------------------------

TEST_F(ConfigFiles, DiscoveryReadingTakesAliasDllFolderAndRoot) {
    struct Case {
        std::string bytes;
        std::string alias, dllFolder, root;
    };
    const std::string alias120 = std::string(100, 'B') + "CCCCCCCCCCCCCCCCCCCC";
    const Case cases[] = {
        {"ALIAS DO BDE: LOJA\r\nx\r\ny\r\nC:\\SIS\\Arquivos_Dlls\\\r\nC:\\SIS\\PROG.EXE\r\n",
         "LOJA", "C:\\SIS\\Arquivos_Dlls\\", "C:\\SIS\\"},
        // Four lines: line 5 reads as empty, so the root comes from line 4.
        {"ALIAS DO BDE: LOJA   \r\nx\r\ny\r\nD:\\APP\\Arquivos_Dlls\\\r\n", "LOJA",
         "D:\\APP\\Arquivos_Dlls\\", "D:\\APP\\"},
        // 8-bit letters are text, not blanks to trim.
        {"ALIAS DO BDE: \xc9GUA\xe9\r\n\r\n\r\nC:\\\xc1\\dlls\\\r\n", "\xc9GUA\xe9",
         "C:\\\xc1\\dlls\\", "C:\\\xc1\\"},
        {"ALIAS DO BDE:\r\n\r\n\r\nD:\\APP\\Arquivos_Dlls\\\r\n   \r\n", "",
         "D:\\APP\\Arquivos_Dlls\\", "D:\\APP\\"},
        {"12345678901234" + alias120 + "\nx\ny\n/opt/sis/dlls/\n", std::string(100, 'B'),
         "/opt/sis/dlls/", "/opt/sis/"},
        {"ALIAS DO BDE: LOJA\r\nx\r\ny\r\nArquivos_Dlls\r\n", "LOJA", "Arquivos_Dlls", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        write("Sys_info.INI", c.bytes);
        const auto info = discovery::readSysInfo((inst_ / "Sys_info.INI").string());
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->alias, c.alias) << c.bytes;
        EXPECT_EQ(info->dllFolder, c.dllFolder) << c.bytes;
        EXPECT_EQ(info->installationRoot, c.root) << c.bytes;
    }
}

// The file is written as SYS_INFO.ini and found both by readDllFolder and under the name
// Sys_info.INI.
TEST_F(ConfigFiles, NamesAreFoundWhateverTheirLetterCase) {
    write("SYS_INFO.ini", "ALIAS DO BDE: LOJA\r\nx\r\ny\r\nC:\\SIS\\Arquivos_Dlls\\\r\n");
    EXPECT_EQ(discovery::readDllFolder(), "C:\\SIS\\Arquivos_Dlls\\");
    const auto info = discovery::readSysInfo((inst_ / "Sys_info.INI").string());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->alias, "LOJA");
}

TEST_F(ConfigFiles, OnlyTheDllFolderReadingFallsBackToTheParentFolder) {
    // No file anywhere: the DLL folder is "". readSysInfo, below, answers no value for a missing
    // file, while readDllFolder falls back to the parent.
    EXPECT_EQ(discovery::readDllFolder(), "");
    write(base_ / "Sys_info.INI", "a\r\nb\r\nc\r\nC:\\PAI\\Arquivos_Dlls\\\r\n");
    EXPECT_EQ(discovery::readDllFolder(), "C:\\PAI\\Arquivos_Dlls\\");
    EXPECT_FALSE(discovery::readSysInfo((inst_ / "Sys_info.INI").string()).has_value());

    // The current folder's own file wins, even when it is too short to hold line 4.
    write("Sys_info.INI", "a\r\nb\r\nc\r\n");
    EXPECT_EQ(discovery::readDllFolder(), "");
}

// --- Company-database alias -------------------------------------------------------------------

TEST_F(ConfigFiles, CompanyAliasComesFromTheFirstFileFound) {
    struct Case {
        Files files;
        std::string alias;
    };
    const Case cases[] = {
        {{}, "VEZUZORUDO"},
        {{{"online.cfg", ""}}, "@74239746F7"},
        {{{"TARVEMPRESA.CFG", "EMPRESAS  \r\noutra\r\n"}, {"online.cfg", ""}}, "EMPRESAS  "},
        {{{"tarvempresa.cfg", ""}}, ""},
        {{{"SYS_INFO_TARVEMPRESA.INI", "ALIAS EMPRESA:EMPRESAS   \r\n"}}, "EMPRESAS"},
        {{{"SYS_INFO_TARVEMPRESA.INI", "ALIAS EMPRESA:" + std::string(30, 'E') + "XYZ\r\n"}},
         std::string(30, 'E')},
        {{{"sys_info_tarvempresa.ini", "CURTA\r\n"}, {"online.cfg", ""}}, ""},
        {{{"SYS_INFO_TARVEMPRESA.INI", "ALIAS EMPRESA:EMPRESAS\r\n"}, {"Online.CFG", ""}},
         "EMPRESAS"},
        {{{"SYS_INFO_TARVEMPRESA.INI", "ALIAS EMPRESA:OUTRA\r\n"}, {"TARVEMPRESA.CFG", "PRIMEIRA"}},
         "PRIMEIRA"},
    };
    for (const auto& c : cases) {
        for (const auto& [name, bytes] : c.files)
            write(name, bytes);
        EXPECT_EQ(discovery::companyDatabaseAlias(), c.alias)
            << "first file " << (c.files.empty() ? "" : c.files[0].first);
        // The folder is emptied between cases, since a file left from one case would decide the
        // next.
        for (const auto& entry : fs::directory_iterator(inst_))
            fs::remove(entry.path());
    }
}

// --- dir_sist.cfg
// ---------------------------------------------------------------------------------

TEST_F(ConfigFiles, SystemFolderOverrideIsLineOneAsRead) {
    EXPECT_FALSE(discovery::readSystemFolderOverride().has_value());
    write("DIR_SIST.CFG", "C:\\SIS \r\nD:\\OUTRA\r\n");
    EXPECT_EQ(discovery::readSystemFolderOverride(), "C:\\SIS ");
    write("DIR_SIST.CFG", "");
    EXPECT_EQ(discovery::readSystemFolderOverride(), "");
}

TEST(ConfigSystemFolder, TrailingSeparatorIsAddedOnlyWhenMissing) {
    // preferred_separator is wchar_t on Windows and char elsewhere; comparing it with L'\\' works
    // on both.
    const char sep = fs::path::preferred_separator == L'\\' ? '\\' : '/';
    // The platform separator is added only when neither separator ends the text. "C:\SIS\" stays
    // as it is on POSIX, "/opt/sis/" stays on Windows, and "" becomes a lone separator.
    EXPECT_EQ(discovery::withTrailingSeparator("C:\\SIS"), std::string("C:\\SIS") + sep);
    EXPECT_EQ(discovery::withTrailingSeparator("C:\\SIS\\"), "C:\\SIS\\");
    EXPECT_EQ(discovery::withTrailingSeparator("/opt/sis/"), "/opt/sis/");
    EXPECT_EQ(discovery::withTrailingSeparator(""), std::string(1, sep));
}

// --- atualiza.cfg -----------------------------------------------------------------------------

TEST_F(ConfigFiles, AtualizaCfgLines) {
    struct Case {
        std::string bytes;
        std::string host, port;
        bool passive, secondPassword;
        std::optional<std::string> scriptServer;
    };
    const Case cases[] = {
        {"ftp.exemplo.com\r\n2121\r\nfalse\r\n\r\n", "ftp.exemplo.com", "2121", false, false,
         std::nullopt},
        {"h\r\n21\r\nTRUE\r\nx\r\n10.0.0.5", "h", "21", true, true, "10.0.0.5"},
        {"h\r\n21\r\n\r\n \r\n servidor \r\n", "h", "21", true, true, std::nullopt},
        {"h\r\n21\r\nFaLsE\r\n\r\n 10.0.0.5 \r\n", "h", "21", false, false, " 10.0.0.5 "},
        {"h\r\n21\r\nFALSE\r\n\r\n \t \r\n", "h", "21", false, false, std::nullopt},
        {"h\n21", "h", "21", true, false, std::nullopt},
        {"", "", "", true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        write("Atualiza.CFG", c.bytes);
        const auto cfg = discovery::readAtualizaCfg();
        ASSERT_TRUE(cfg.has_value());
        EXPECT_EQ(cfg->host, c.host) << c.bytes;
        EXPECT_EQ(cfg->portText, c.port) << c.bytes;
        EXPECT_EQ(cfg->passive, c.passive) << c.bytes;
        EXPECT_EQ(cfg->secondPassword, c.secondPassword) << c.bytes;
        EXPECT_EQ(cfg->scriptServer, c.scriptServer) << c.bytes;
    }
}

TEST_F(ConfigFiles, MissingAtualizaCfgIsNoError) {
    // A missing file is no error, just no value.
    EXPECT_FALSE(discovery::readAtualizaCfg().has_value());
}

TEST(ConfigAtualizaPort, PortMustBeADecimalPortNumber) {
    // Blanks around the number are accepted. Valid ports run from 1 to 65535.
    EXPECT_EQ(discovery::ftpPortNumber("21"), 21);
    EXPECT_EQ(discovery::ftpPortNumber(" 2121 "), 2121);
    EXPECT_EQ(discovery::ftpPortNumber("65535"), 65535);
    // The last entry overflows any integer type, so it also checks that overflow is refused. Each
    // refusal is an invalid_argument naming atualiza.cfg and quoting the text given.
    for (const std::string bad : {"", "abc", "21x", "-21", "0", "65536", "99999999999999999999"}) {
        try {
            discovery::ftpPortNumber(bad);
            ADD_FAILURE() << "[" << bad << "] accepted";
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("atualiza.cfg"), std::string::npos) << message;
            EXPECT_NE(message.find("\"" + bad + "\""), std::string::npos) << message;
        }
    }
}

// --- Markers --------------------------------------------------------------------------------

TEST_F(ConfigFiles, MarkersAreTestedAnewEachTime) {
    // Names in mixed case show that markers match in any letter case. Only presence counts; the
    // content is ignored.
    const std::vector<std::pair<std::string, bool (*)()>> markers = {
        {"ONLINE.cfg", discovery::onlineMarkerPresent},
        {"offline.CFG", discovery::offlineMarkerPresent},
        {"Convidado.cfg", discovery::convidadoMarkerPresent},
        {"NAO_CHECA_URL.CFG", discovery::naoChecaUrlMarkerPresent},
    };
    // Each marker is tested before, during and after its file exists, so no answer may be kept
    // from an earlier call.
    for (const auto& [name, present] : markers) {
        EXPECT_FALSE(present()) << name;
        write(name, "conteúdo ignorado");
        EXPECT_TRUE(present()) << name;
        // Only the marker just written may answer true, so each function looks for its own name
        // alone.
        for (const auto& [other, otherPresent] : markers) {
            if (other != name) {
                EXPECT_FALSE(otherPresent()) << other << " with " << name;
            }
        }
        fs::remove(inst_ / name);
        EXPECT_FALSE(present()) << name;
    }
}

TEST_F(ConfigFiles, TerminaSatIsCreatedOrEmptied) {
    fs::create_directory(inst_ / "NFe");
    // The file is created empty in the given folder.
    ASSERT_TRUE(discovery::createTerminaSat((inst_ / "NFe").string()));
    EXPECT_TRUE(fs::exists(inst_ / "NFe" / "termina_sat.cfg"));
    EXPECT_EQ(fs::file_size(inst_ / "NFe" / "termina_sat.cfg"), 0u);

    // An existing file under another letter case is emptied, not joined by a second one.
    fs::remove(inst_ / "NFe" / "termina_sat.cfg");
    // An existing file whose name differs only in case must be emptied in place, and the folder
    // passed here carries a trailing separator.
    write(inst_ / "NFe" / "TERMINA_SAT.CFG", "velho");
    const std::string withSeparator =
        (inst_ / "NFe").string() + fs::path("/").make_preferred().string();
    ASSERT_TRUE(discovery::createTerminaSat(withSeparator));
    EXPECT_EQ(fs::file_size(inst_ / "NFe" / "TERMINA_SAT.CFG"), 0u);
    // One entry left in NFe: no second file beside the upper-case one.
    EXPECT_EQ(std::distance(fs::directory_iterator(inst_ / "NFe"), fs::directory_iterator()), 1);

    // An empty folder means the current folder.
    ASSERT_TRUE(discovery::createTerminaSat(""));
    EXPECT_TRUE(fs::exists(inst_ / "termina_sat.cfg"));

    // A folder that does not exist gives false, not an exception.
    EXPECT_FALSE(discovery::createTerminaSat((inst_ / "nao_existe").string()));
}

} // namespace
