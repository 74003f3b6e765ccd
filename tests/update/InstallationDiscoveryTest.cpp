// Installation discovery without a window: what it tells the user and the outcome the window is
// given, against real files, a real alias store and a script server that cannot be reached.
#include "update/InstallationDiscovery.h"

#include "ScratchFolder.h"
#include "scripts/ScriptConnections.h"
#include "scriptserver/HostTest.h"
#include "update/CompanyDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Ending = update::DiscoveryOutcome::Ending;
using Status = update::DiscoveryOutcome::Status;

// What discovery said, in order; every message notes whether the wait cursor was up.
class RecordingUi : public update::DiscoveryUi {
  public:
    // Every message discovery sent to the window, in order, so a case can compare the whole
    // sequence at once.
    std::vector<std::string> said;
    // Current nesting of the wait cursor; each beginWait must be matched by an endWait, so this is
    // expected to be back at 0 when discovery returns.
    int waiting = 0;
    // Total number of beginWait calls. It is never decremented, so it shows that a wait happened
    // at all even after waiting has returned to 0.
    int waits = 0;
    // Sticky flag: once any message arrives while waiting is above zero, it stays true for the
    // rest of the case.
    bool messageUnderWait = false;

    void beginWait() override {
        ++waiting;
        ++waits;
    }
    void endWait() override { --waiting; }
    // The engine's text is dropped and only the fact of the error is recorded, so the expectations
    // do not depend on that wording.
    void engineError(const std::string&) override { note("engine error"); }
    void aliasNotFound(const std::string& alias) override { note("alias not found: " + alias); }
    void launcherMissing() override { note("launcher missing"); }
    void sysInfoMissingIn(const std::string& folder) override { note("no Sys_info in " + folder); }
    void firebirdClientMissing() override { note("no Firebird client"); }
    void scriptServerUnreachable() override { note("no script server"); }
    void databaseFileMissing(const std::string& line, const std::string& location) override {
        note("no database file: " + line + " " + location);
    }
    void updateDisabled() override { note("update disabled"); }
    // Joins the lines into one entry, so a single database LOJA1 is recorded as "listed: LOJA1".
    void databasesListed(const std::vector<std::string>& lines) override {
        std::string text = "listed:";
        for (const std::string& line : lines) {
            text += " " + line;
        }
        note(text);
    }
    void lineMarked(std::size_t index, bool ticked) override {
        note("line " + std::to_string(index) + (ticked ? " ticked" : " cleared"));
    }

  private:
    // Every override funnels through here, so the wait check covers every kind of message.
    void note(const std::string& text) {
        messageUnderWait = messageUnderWait || waiting != 0;
        said.push_back(text);
    }
};

// One scenario. The optional fields decide which files are written before discovery runs; the
// remaining fields are the expected outcome and messages.
struct Case {
    const char* name;
    std::string aliases;                    // alias store
    // nullopt writes no file. A value starting with "@" is expanded by the loop into a file that
    // names the alias and the installation's DLL folder. Any other value is written verbatim.
    std::optional<std::string> sysInfo;     // Sys_info.INI in the start folder; "@" the root
    // nullopt writes nothing, and "/" creates a directory of that name so the file cannot be read
    // as a file.
    std::optional<std::string> atualizaCfg; // in the installation root; "/" a folder
    Ending ending;
    Status status;
    bool disableUpdate;
    std::vector<std::string> said;
    std::vector<std::string> databases;
    std::vector<bool> ticked;
    bool connectionsReady;
};

TEST(InstallationDiscovery, OutcomesOfASingleInstallation) {
    // Used as atualiza.cfg contents in the out-of-reach case; the address on its last line is the
    // one expected in the remote connection's fourth parameter.
    const std::string unreachable = "127.0.0.1\r\n21\r\nTRUE\r\n\r\n127.0.0.59\r\n";
    const std::vector<Case> cases{
        {"no Sys_info.INI",
         "",
         std::nullopt,
         std::nullopt,
         Ending::NothingToUpdate,
         Status::SysInfoNotFound,
         true,
         {"update disabled"},
         {},
         {},
         false},
        {"Sys_info.INI naming no folder",
         "[LOJA1]\r\nSERVER NAME=/x.fdb\r\n",
         "BANCO DE DADOSLOJA1\r\n\r\n\r\nArquivos_Dlls\r\nPROG.EXE\r\n",
         std::nullopt,
         Ending::NothingToUpdate,
         Status::SysInfoInvalid,
         true,
         {"update disabled"},
         {},
         {},
         false},
        {"alias unknown",
         "[OUTRA]\r\nSERVER NAME=/x.fdb\r\n",
         "@LOJA1",
         std::nullopt,
         Ending::CloseAtOnce,
         Status::None,
         true,
         {"engine error", "alias not found: LOJA1", "update disabled"},
         {},
         {},
         false},
        {"script server out of reach",
         "[LOJA1]\r\nSERVER NAME=/x.fdb\r\n",
         "@LOJA1",
         unreachable,
         Ending::DeferredClose,
         Status::None,
         false,
         {"listed: LOJA1", "line 0 ticked", "no Firebird client", "no script server"},
         {"LOJA1"},
         {true},
         true},
        {"unreadable atualiza.cfg",
         "[LOJA1]\r\nSERVER NAME=/x.fdb\r\n",
         "@LOJA1",
         "/",
         Ending::Failed,
         Status::None,
         true,
         {"listed: LOJA1", "line 0 ticked", "update disabled"},
         {"LOJA1"},
         {true},
         false},
    };
    // Nothing listens on the discard port: address resolution falls back at once.
    scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so an address resolved in one case cannot carry into the next.
        scriptserver::HostTest::resetAddressCacheForTests();
        ScratchFolder start(true);
        start.write("aliases.ini", c.aliases);
        // The alias store is pointed at this case's scratch file; overwrite 1 replaces the
        // previous case's value.
        setenv("DALTRA_ALIAS_FILE", start.file("aliases.ini").c_str(), 1);
        const std::string root = start.file("inst");
        // Created so the folder path written into Sys_info.INI exists on disk.
        std::filesystem::create_directories(root + "/Arquivos_Dlls");
        if (c.sysInfo) {
            // "@LOJA1" becomes "BANCO DE DADOSLOJA1", two filler lines, then root +
            // "/Arquivos_Dlls/", so the folder is on the fourth line. The "naming no folder" case
            // leaves that line empty.
            const std::string text = c.sysInfo->front() == '@'
                                         ? "BANCO DE DADOS" + c.sysInfo->substr(1) +
                                               "\r\nlinha 2\r\nlinha 3\r\n" + root +
                                               "/Arquivos_Dlls/\r\n"
                                         : *c.sysInfo;
            start.write("Sys_info.INI", text);
        }
        // The comparison is false for nullopt, so a missing value falls through to the else
        // branch, which also skips it.
        if (c.atualizaCfg == "/")
            std::filesystem::create_directories(root + "/atualiza.cfg");
        else if (c.atualizaCfg)
            start.write("inst/atualiza.cfg", *c.atualizaCfg);

        // Fresh objects each case, so counters and connection state start clean.
        RecordingUi ui;
        update::CompanyDatabase company;
        scripts::ScriptConnections connections;
        const update::DiscoveryOutcome outcome =
            update::discoverInstallation(ui, company, connections);

        EXPECT_EQ(outcome.ending, c.ending);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.disableUpdate, c.disableUpdate);
        EXPECT_EQ(ui.said, c.said);
        EXPECT_EQ(outcome.databases, c.databases);
        EXPECT_EQ(outcome.ticked, c.ticked);
        EXPECT_EQ(outcome.scriptConnectionsReady, c.connectionsReady);
        // An error text is present exactly when the ending is Failed; otherwise, it is printed to
        // show what went wrong.
        EXPECT_EQ(outcome.ending == Ending::Failed, !outcome.error.empty()) << outcome.error;
        EXPECT_FALSE(outcome.startFolder.has_value());
        EXPECT_FALSE(company.connected());
        EXPECT_FALSE(connections.remote.isOpen());
        EXPECT_FALSE(connections.local.isOpen());
        // The company database and, where reached, the script server were waited for; no
        // message was left under the wait cursor.
        EXPECT_GE(ui.waits, 1);
        // Every wait that was begun was ended.
        EXPECT_EQ(ui.waiting, 0);
        EXPECT_FALSE(ui.messageUnderWait);
        // Only "@" cases write a folder path, so only they can check the DLL folder and that the
        // current directory moved to the root.
        if (c.sysInfo && c.sysInfo->front() == '@') {
            EXPECT_EQ(outcome.dllFolder, root + "/Arquivos_Dlls/");
            // equivalent compares the filesystem entries rather than the strings, so differing
            // spellings of the same path still match.
            EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), root));
        }
        if (c.connectionsReady) {
            EXPECT_EQ(connections.remote.params().at(3), "Server=127.0.0.59");
        }
        // Removed so the scratch path does not stay in the environment after the case's folder is
        // gone.
        unsetenv("DALTRA_ALIAS_FILE");
    }
}

} // namespace
