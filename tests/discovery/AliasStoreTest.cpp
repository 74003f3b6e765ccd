/*
 * Tests the alias store: a text file of [alias] sections holding NAME=value lines, whose path
 * comes from DALTRA_ALIAS_FILE or a machine default. The fixture writes the store into a fresh
 * temporary folder and points the variable at it. Queries go through PegaParametroAlias, which
 * reports problems through a message callback, and through aliasParameterOrEmpty, which answers a
 * status, a value and an engine message without sending anything. aliasParameters and
 * aliasParametersFrom list a section's lines and throw AliasError for an unknown alias. Cases
 * cover lookup rules, broken and binary input, case and blanks, UTF-8 messages and the store
 * location.
 */
#include "discovery/AliasStore.h"
#include "discovery/AliasLookup.h"
#include "discovery/AliasTexts.h"
#include "discovery/ConfigReadError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using namespace discovery;
using namespace std::string_literals;

namespace {

// On Windows _putenv_s; on POSIX setenv with overwrite 1, so an existing value is replaced.
void setEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// On Windows, _putenv_s with an empty value removes the variable.
void unsetEnv(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

// Each test gets a fresh temporary folder and points DALTRA_ALIAS_FILE at "aliases.ini" in it;
// the variable's previous state comes back afterwards.
class AliasStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The environment is process-wide, so the prior value is kept for TearDown; without this,
        // later tests in the same run would still see this test's store.
        if (const char* old = std::getenv("DALTRA_ALIAS_FILE"))
            previous_ = old;
        // Two random numbers in the folder name keep concurrent runs apart.
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("dau-alias-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(dir_);
        // Only a path: the file exists once writeStore runs. Tests that never call it therefore
        // see a missing store.
        store_ = dir_ / "aliases.ini";
        setEnv("DALTRA_ALIAS_FILE", store_.string());
    }

    void TearDown() override {
        if (previous_)
            setEnv("DALTRA_ALIAS_FILE", *previous_);
        else
            unsetEnv("DALTRA_ALIAS_FILE");
        // The error_code overload keeps a failed cleanup from throwing in TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Binary mode and truncation make the file hold exactly `bytes`, including CR, NUL and 0xFF,
    // replacing any earlier content. ASSERT_TRUE in this helper returns only from the helper, not
    // from the test.
    void writeStore(const std::string& bytes) {
        std::ofstream out(store_, std::ios::binary | std::ios::trunc);
        out << bytes;
        ASSERT_TRUE(out.good());
    }

    // PegaParametroAlias with every message it sends recorded.
    std::string pega(const std::string& alias, const std::string& param) {
        return PegaParametroAlias(alias, param,
                                  [this](const std::string& text) { messages_.push_back(text); });
    }

    // Empty when the variable was unset, so TearDown unsets it again instead of setting it to an
    // empty value.
    std::optional<std::string> previous_;
    fs::path dir_;
    fs::path store_;
    std::vector<std::string> messages_;
};

// 3 + 113 + 4 = 120 characters, so the value expected after the 100-character cut is its first 100
// characters.
const std::string kLong120 = "C:\\" + std::string(113, 'L') + ".FDB"; // 120 characters

TEST_F(AliasStoreTest, LookupRuleCases) {
    writeStore("[SRV]\n"
               "SERVER NAME=C:\\DADOS\\BASE.GDB\n"
               "USER NAME=SYSDBA\n"
               "[DBN]\n"
               "DATABASE NAME=C:\\DADOS\\BASE.FDB\n"
               "[SRV_THEN_DBN]\n"
               "SERVER NAME=C:\\A.GDB\n"
               "DATABASE NAME=C:\\B.FDB\n"
               "[DBN_THEN_SRV]\n"
               "DATABASE NAME=C:\\B.FDB\n"
               "SERVER NAME=C:\\A.GDB\n"
               "[LONG]\n"
               "SERVER NAME=" +
               kLong120 +
               "\n"
               "[LONGDBN]\n"
               "DATABASE NAME=" +
               kLong120 +
               "\n"
               "[BLANKS]\n"
               "SERVER NAME= C:\\X.GDB  \n"
               "[NEAR]\n"
               "SERVER NAMES=C:\\WRONG.GDB\n"
               "SERVER=C:\\ALSO_WRONG.GDB\n"
               "[EMPTYVALUE]\n"
               "SERVER NAME=C:\\FIRST.GDB\n"
               "SERVER NAME=\n");

    struct Case {
        const char* alias;
        const char* param;
        std::string expected;
    };
    // A SERVER NAME query falls back to DATABASE NAME, and in SRV_THEN_DBN and DBN_THEN_SRV the
    // later of the two lines is what the query answers: C:\B.FDB in the first, C:\A.GDB in the
    // second. In EMPTYVALUE the later, empty line gives "". Parameter names match exactly: "server
    // name" and "SERVER" find nothing.
    const std::vector<Case> cases = {
        {"SRV", "SERVER NAME", "C:\\DADOS\\BASE.GDB"},
        {"SRV", "USER NAME", "SYSDBA"},
        {"SRV", "server name", ""},
        {"SRV", "SERVER", ""},
        {"DBN", "SERVER NAME", "C:\\DADOS\\BASE.FDB"},
        {"DBN", "DATABASE NAME", "C:\\DADOS\\BASE.FDB"},
        {"DBN", "PATH", ""},
        {"SRV_THEN_DBN", "SERVER NAME", "C:\\B.FDB"},
        {"DBN_THEN_SRV", "SERVER NAME", "C:\\A.GDB"},
        {"SRV_THEN_DBN", "DATABASE NAME", "C:\\B.FDB"},
        {"LONG", "SERVER NAME", kLong120.substr(0, 100)},
        {"LONGDBN", "SERVER NAME", kLong120.substr(0, 100)},
        // The store drops blanks around a value, as hand edits put them there.
        {"BLANKS", "SERVER NAME", "C:\\X.GDB"},
        {"NEAR", "SERVER NAME", ""},
        {"EMPTYVALUE", "SERVER NAME", ""},
    };
    // Each case is checked through both variants. The silent one must report Looked even when the
    // value is empty: a known alias lacking a parameter is not an engine error.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alias) + " / " + c.param);
        EXPECT_EQ(pega(c.alias, c.param), c.expected);
        const AliasLookupResult shared = aliasParameterOrEmpty(c.alias, c.param);
        EXPECT_EQ(shared.status, AliasLookupStatus::Looked);
        EXPECT_EQ(shared.value, c.expected);
    }
    // No case, not even one answering "", may send a message.
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AliasStoreTest, UnknownAliasIsReportedByOneVariantAndSilentInTheOther) {
    writeStore("[VEZUZORUDO]\nSERVER NAME=C:\\DADOS\\BASE.GDB\n");

    // The message callback gets the full dialog text, with \r as line breaks. The silent variant
    // below carries only the middle line as engineMessage.
    EXPECT_EQ(pega("NAO_EXISTE", "SERVER NAME"), "");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              "Erro ao buscar dados do BDE\rAlias não encontrado: NAO_EXISTE\r\rVerifique.");

    const AliasLookupResult shared = aliasParameterOrEmpty("NAO_EXISTE", "SERVER NAME");
    EXPECT_EQ(shared.status, AliasLookupStatus::EngineError);
    EXPECT_EQ(shared.value, "");
    EXPECT_EQ(shared.engineMessage, "Alias não encontrado: NAO_EXISTE");

    // The listing function has no empty answer for an unknown alias; it throws instead.
    EXPECT_THROW(aliasParameters("NAO_EXISTE"), AliasError);
}

namespace {

// "CAFÉ" as names arrive from Sys_info.INI and the environment: in the system's code page.
std::string cafeInSystemCodePage() {
#ifdef _WIN32
    // 16 bytes hold the four characters and the terminator, which the length -1 includes, in a
    // single-byte code page. On POSIX the literal is already UTF-8.
    char text[16] = {};
    WideCharToMultiByte(CP_ACP, 0, L"CAF\u00C9", -1, text, sizeof text, nullptr, nullptr);
    return text;
#else
    return "CAF\u00C9";
#endif
}

} // namespace

// Messages that name an alias or a path are shown and logged as UTF-8: on Windows the name must
// be converted from the code page, or "não" or the name comes out garbled.
TEST_F(AliasStoreTest, MessagesNamingSystemTextAreUtf8Throughout) {
    writeStore("[VEZUZORUDO]\nSERVER NAME=C:\\DADOS\\BASE.GDB\n");
    const std::string cafe = cafeInSystemCodePage();

    // The name arrives in the code page, and the engine message must hold it as UTF-8.
    EXPECT_EQ(aliasParameterOrEmpty(cafe, "SERVER NAME").engineMessage,
              "Alias não encontrado: CAF\u00C9");
    // ConfigReadError converts the path it names as well.
    EXPECT_EQ(discovery::ConfigReadError("C:\\" + cafe + "\\Sys_info.INI", "acesso negado").what(),
              "Não foi possível ler o arquivo \"C:\\CAF\u00C9\\Sys_info.INI\": acesso negado"s);
}

// An empty alias, an empty parameter or both give EmptyArgument with no message, even though no
// store file exists here.
TEST_F(AliasStoreTest, EmptyArgumentsAskNothing) {
    // No store file at all: an empty argument must not even reach the engine.
    for (const auto& [alias, param] : std::vector<std::pair<std::string, std::string>>{
             {"", "SERVER NAME"}, {"VEZUZORUDO", ""}, {"", ""}}) {
        SCOPED_TRACE("alias '" + alias + "' param '" + param + "'");
        EXPECT_EQ(pega(alias, param), "");
        const AliasLookupResult shared = aliasParameterOrEmpty(alias, param);
        EXPECT_EQ(shared.status, AliasLookupStatus::EmptyArgument);
        EXPECT_EQ(shared.value, "");
    }
    EXPECT_TRUE(messages_.empty());
    // Checks the exact wording of the "incorrect parameters" text in alias_texts.
    EXPECT_STREQ(alias_texts::kParametrosIncorretos,
                 "Parametros incorretos para procurar dados da base de dados.");
}

TEST_F(AliasStoreTest, BrokenLinesAreSkippedAndGoodOnesKeptInOrder) {
    // 3 MiB of one letter. The expected list shows that a value line this long is dropped whole,
    // not cut, and that a header this long does not start a section.
    const std::string huge(3 * 1024 * 1024, 'X');
    // Skipped: the line before any header, comment lines, the line without "=", blank lines, and
    // the lines under "[UNTERMINATED", "[]" and the huge header. The line with control bytes and a
    // NUL is kept verbatim.
    writeStore("SERVER NAME=C:\\BEFORE_ANY_SECTION.GDB\r\n"
               "; [GOOD] in a comment\r\n"
               "[GOOD]\r\n"
               "SERVER NAME=C:\\DADOS\\BASE.GDB\r\n"
               "no equals sign here\r\n"
               "\r\n"
               "   \t\r\n"
               "; SERVER NAME=C:\\COMMENTED.GDB\r\n"
               "SERVER NAME=" +
               huge +
               "\r\n"
               "USER NAME=SYSDBA\r\n"
               "BIN\x01\xff=\0value\r\n"s +
               "[UNTERMINATED\r\n"
               "SERVER NAME=C:\\AFTER_BROKEN_HEADER.GDB\r\n"
               "[]\r\n"
               "SERVER NAME=C:\\AFTER_EMPTY_HEADER.GDB\r\n"
               "[BEFORE_HUGE_HEADER]\r\n"
               "SERVER NAME=C:\\KEEP.GDB\r\n"
               "[" +
               huge +
               "]\r\n"
               "SERVER NAME=C:\\AFTER_HUGE_HEADER.GDB\r\n"
               "[LAST]\r\n"
               "SERVER NAME=C:\\LAST.GDB"); // no line end at the end of the file

    // Only these three lines of GOOD, in file order. The s suffix keeps the embedded NUL in the
    // last one.
    const std::vector<std::string> expected = {"SERVER NAME=C:\\DADOS\\BASE.GDB",
                                               "USER NAME=SYSDBA", "BIN\x01\xff=\0value"s};
    EXPECT_EQ(aliasParameters("GOOD"), expected);
    EXPECT_EQ(pega("GOOD", "SERVER NAME"), "C:\\DADOS\\BASE.GDB");
    EXPECT_EQ(pega("BEFORE_HUGE_HEADER", "SERVER NAME"), "C:\\KEEP.GDB");
    // The final line has no line end and is still read.
    EXPECT_EQ(pega("LAST", "SERVER NAME"), "C:\\LAST.GDB");
    EXPECT_EQ(pega("UNTERMINATED", "SERVER NAME"), "");
    // Of the four queries, only UNTERMINATED finds no section, so exactly one message is sent.
    EXPECT_EQ(messages_.size(), 1u); // only the broken header, which names no alias
}

// 200,000 bytes from a fixed seed, 7, so a failure repeats. A valid section after a line end is
// still found, and the noise sends no message.
TEST_F(AliasStoreTest, BinaryStoreDoesNotCrash) {
    std::string bytes;
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(random() & 0xff));
    writeStore(bytes + "\n[OK]\nSERVER NAME=C:\\OK.GDB\n");
    EXPECT_EQ(pega("OK", "SERVER NAME"), "C:\\OK.GDB");
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AliasStoreTest, MissingOrUnreadableStoreIsAnEngineError) {
    // The store was never written: a missing file reads as an unknown alias, with the same
    // message.
    EXPECT_EQ(pega("VEZUZORUDO", "SERVER NAME"), "");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              "Erro ao buscar dados do BDE\rAlias não encontrado: VEZUZORUDO\r\rVerifique.");

    // A folder where the file should be: an error, not a crash and not an empty alias.
    fs::create_directories(store_);
    const AliasLookupResult shared = aliasParameterOrEmpty("VEZUZORUDO", "SERVER NAME");
    EXPECT_EQ(shared.status, AliasLookupStatus::EngineError);
    EXPECT_NE(shared.engineMessage.find(store_.string()), std::string::npos)
        << shared.engineMessage;
}

// Among the sections that differ only in case, the first one wins. Blanks inside the brackets and
// after the queried name are dropped, but a shorter prefix such as VEZUZORUD does not match.
TEST_F(AliasStoreTest, AliasNamesIgnoreCaseAndSurroundingBlanks) {
    writeStore("[Vezuzorudo]\n"
               "SERVER NAME=C:\\FIRST.GDB\n"
               "[ @74239746F7 ]\n"
               "SERVER NAME=C:\\ONLINE.GDB\n"
               "[VEZUZORUDO]\n"
               "SERVER NAME=C:\\DUPLICATE.GDB\n"
               "[EMPTY]\n");
    EXPECT_EQ(pega("VEZUZORUDO", "SERVER NAME"), "C:\\FIRST.GDB");
    EXPECT_EQ(pega("vezuzorudo", "SERVER NAME"), "C:\\FIRST.GDB");
    EXPECT_EQ(pega("@74239746F7", "SERVER NAME"), "C:\\ONLINE.GDB");
    EXPECT_EQ(pega("VEZUZORUDO   ", "SERVER NAME"), "C:\\FIRST.GDB"); // blank-padded table value
    EXPECT_EQ(pega("VEZUZORUD", "SERVER NAME"), "");
    // The one message is for VEZUZORUD.
    ASSERT_EQ(messages_.size(), 1u);
    // A known alias without parameters is not an error; it just lacks the location.
    EXPECT_TRUE(aliasParameters("EMPTY").empty());
    EXPECT_EQ(pega("EMPTY", "SERVER NAME"), "");
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(AliasStoreTest, StorePathComesFromTheEnvironmentOrTheMachineDefault) {
    // With the variable set, the path is taken from it unchanged.
    EXPECT_EQ(aliasStorePath(), store_.string());
    unsetEnv("DALTRA_ALIAS_FILE");
#ifdef _WIN32
    // Without the variable, Windows builds the path under a machine folder ending in the program's
    // own subfolder and file name. Only that tail is checked, since the start depends on the
    // machine.
    const std::string path = aliasStorePath();
    const std::string tail = "\\DaltraUpdate\\aliases.ini";
    ASSERT_GT(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail);
#else
    EXPECT_EQ(aliasStorePath(), "/etc/daltraupdate/aliases.ini");
#endif
}

} // namespace

namespace {

// Hand edits that the store must read as the plain form: a byte-order mark before the first
// header, blanks around "=", the name and the value, indented lines, CR LF line ends.
TEST_F(AliasStoreTest, OrdinaryHandEditsAreAccepted) {
    struct Case {
        const char* what;
        std::string store;
    };
    const Case cases[] = {
        {"plain", "[LOJA]\nSERVER NAME=C:\\D\\B.GDB\n"},
        {"byte-order mark", "\xEF\xBB\xBF[LOJA]\r\nSERVER NAME=C:\\D\\B.GDB\r\n"},
        {"blanks around =", "[LOJA]\nSERVER NAME = C:\\D\\B.GDB\n"},
        {"blanks and tabs everywhere", "  [ LOJA ]  \n\t SERVER NAME\t=\tC:\\D\\B.GDB \t\n"},
        {"indented", "[LOJA]\n    SERVER NAME=C:\\D\\B.GDB\n"},
        {"CR LF", "[OUTRA]\r\nSERVER NAME=X\r\n[LOJA]\r\nSERVER NAME=C:\\D\\B.GDB\r\n"},
        {"DATABASE NAME with blanks", "\xEF\xBB\xBF  [LOJA]\r\n  DATABASE NAME = C:\\D\\B.GDB\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeStore(c.store);
        // Messages are cleared before each case, so the check after it counts only that case's
        // messages.
        messages_.clear();
        EXPECT_EQ(pega("LOJA", "SERVER NAME"), "C:\\D\\B.GDB");
        EXPECT_TRUE(messages_.empty());
    }
    // The lines handed out are in the plain NAME=value form.
    writeStore("\xEF\xBB\xBF[LOJA]\r\n  USER NAME =  SYSDBA \r\n");
    // aliasParametersFrom reads a given file. Its lines come back rebuilt as NAME=value: the
    // byte-order mark, the indentation and the blanks around "=" and the value are gone.
    EXPECT_EQ(aliasParametersFrom(store_.string(), "LOJA"),
              std::vector<std::string>{"USER NAME=SYSDBA"});
}

} // namespace
