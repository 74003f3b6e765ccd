// Installation discovery, the main window's show step, against real files, a real alias store,
// Firebird databases created per test and, where the script server must answer, a MariaDB
// server of the test's own on a loopback address at port 5000.
#include "MariadbTemplate.h"
#include "MessageRecorder.h"
#include "TempFolder.h"

#include "db/FirebirdConnection.h"
#include "scripts/ScriptConnections.h"
#include "scriptserver/HostTest.h"
#include "ui/MainWindow.h"
#include "ui/ScriptPanel.h"
#include "ui/widgets/PanelStatusBar.h"
#include "util/DeploymentConstants.h"
#include "util/Unscramble.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a QString from UTF-8 bytes; the expected texts carry accented letters.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The engine's error boxes begin with this line and, as one test checks, end with
// "\r\rVerifique."; the engine's own text between them is never compared.
QString engineErrorPrefix() {
    return utf8("Erro ao buscar dados do BDE\r");
}

// The box that follows the engine error when an alias is missing from the store;
// aliasNotFound("LOJA3") gives "Alias LOJA3 do BDE não encontrado.".
QString aliasNotFound(const QString& alias) {
    return utf8("Alias ") + alias + utf8(" do BDE não encontrado.");
}

// The box shown when the script server named in atualiza.cfg cannot be reached.
const char* const noMysql = "Conexão com o MYSQL da internet não localizado.";
// The status bar text of a window that is ready to update.
const char* const prompt = "Clique em Atualizar agora ou pressione <ENTER>.";

// One row of the EMPRESAS table. camPri becomes a line of the window's list and is looked up as an
// alias, and dirSist fills DIR_SIST, the system folder that the tests expect in path_inicio for
// the first company.
struct Company {
    int numero;
    std::string dirSist;
    std::string camPri;
};

// What the user is left with once the show step has run.
struct Outcome {
    // Plain message boxes, in the order they came up.
    QStringList messages;
    // The status bar text once the show step is over.
    QString status;
    bool button1Enabled = false;
    bool closingTimer = false; // Timer2 running: the window closes 100 ms later
    bool closedAtOnce = false; // closed as soon as the show step was over
};

// Each test gets a fresh start folder, which stays the current folder until an installation root
// is taken, and an empty box recorder. The window itself is built only in discover() or by the
// test.
class Discovery : public ::testing::Test {
  protected:
    void SetUp() override {
        // The alias store is aliases.ini in the start folder; a test that never calls aliases()
        // leaves it missing.
        qputenv("DALTRA_ALIAS_FILE", start.file(QStringLiteral("aliases.ini")).toLocal8Bit());
        // Nothing listens on the discard port: address resolution falls back at once.
        scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", 9);
        scriptserver::HostTest::resetAddressCacheForTests();
    }
    // The window is destroyed first, while the variable still points at this test's alias store.
    void TearDown() override {
        window.reset();
        qunsetenv("DALTRA_ALIAS_FILE");
    }

    std::string path(const QString& name) const { return start.native(name); }

    void aliases(const QByteArray& store) const {
        start.write(QStringLiteral("aliases.ini"), store);
    }

    // A dialect 1 database file created in the start folder.
    std::string firebird(const QString& name) const {
        const std::string file = path(name);
        db::FirebirdConnection::createDatabase("", file, "root", "847305");
        return file;
    }

    // `withDirSist` false: a company table without the system-folder column.
    std::string companyDatabase(const std::vector<Company>& companies,
                                bool withDirSist = true) const {
        // The file is always empresas.fdb, so a test makes at most one company database.
        const std::string file = firebird(QStringLiteral("empresas.fdb"));
        db::FirebirdConnection connection(
            {"Database=" + file, "User_Name=root", "Password=847305"});
        connection.open();
        connection.execute(withDirSist ? "CREATE TABLE EMPRESAS (NUMERO INTEGER, DIR_SIST "
                                         "VARCHAR(200), CAM_PRI VARCHAR(60))"
                                       : "CREATE TABLE EMPRESAS (NUMERO INTEGER, CAM_PRI "
                                         "VARCHAR(60))");
        connection.commit();
        for (const Company& company : companies) {
            // Worked example: {1, "/t/sis", "LOJA1"} inserts (NUMERO, DIR_SIST, CAM_PRI) VALUES
            // (1, '/t/sis', 'LOJA1'). Without the column, the same row gives (NUMERO, CAM_PRI)
            // VALUES (1, 'LOJA1') and dirSist is dropped.
            connection.execute("INSERT INTO EMPRESAS (NUMERO, " +
                               std::string(withDirSist ? "DIR_SIST, " : "") + "CAM_PRI) VALUES (" +
                               std::to_string(company.numero) + ", " +
                               (withDirSist ? "'" + company.dirSist + "', " : std::string()) + "'" +
                               company.camPri + "')");
        }
        connection.close();
        return file;
    }

    // An installation under `root` (a folder of the start folder) with its DLL folder and a
    // Firebird client that the script-update window finds there; Sys_info.INI is written into
    // `sysInfoFolder` ("" for the start folder) with `alias` on line 1.
    void installation(const QString& root, const QString& sysInfoFolder,
                      const QByteArray& alias) const {
        start.makeFolder(root + QStringLiteral("/Arquivos_Dlls"));
        QFile::link(QStringLiteral("/usr/lib/x86_64-linux-gnu/libfbclient.so.2"),
                    start.file(root + QStringLiteral("/libfbclient.so")));
        const QByteArray dllFolder =
            QByteArray::fromStdString(path(root + QStringLiteral("/Arquivos_Dlls/")));
        const QString sysInfo = sysInfoFolder.isEmpty()
                                    ? QStringLiteral("Sys_info.INI")
                                    : sysInfoFolder + QStringLiteral("/Sys_info.INI");
        start.write(sysInfo,
                    "BANCO DE DADOS" + alias + "\r\nlinha 2\r\nlinha 3\r\n" + dllFolder + "\r\n");
    }

    // atualiza.cfg in the installation root naming the script server on line 5.
    void scriptServerAt(const QString& root, const QByteArray& address) const {
        start.write(root + QStringLiteral("/atualiza.cfg"),
                    "127.0.0.1\r\n21\r\nTRUE\r\n\r\n" + address + "\r\n");
    }

    Outcome discover() {
        // A new window for each call; any earlier one is destroyed here.
        window = std::make_unique<Tfrmdaltraupdate>();
        // Discovery runs within show, so its boxes are all recorded by the time show returns.
        window->show();
        Outcome outcome;
        // Read before the stop below, which would otherwise hide whether discovery started the
        // closing timer.
        outcome.closingTimer = window->Timer2->isActive();
        EXPECT_TRUE(window->Timer2->interval() == 100);
        window->Timer2->stop(); // the test looks at the window before it would close
        // Pending events run once before visibility is read, so closedAtOnce tells a window shut
        // by the show step from one left to the timer.
        QCoreApplication::processEvents();
        outcome.closedAtOnce = !window->isVisible();
        outcome.messages = boxes.texts(BoxKind::Message);
        outcome.status = window->StatusBar1->text();
        outcome.button1Enabled = window->Button1->isEnabled();
        // No test that goes through discover() expects an error report; the one that does builds
        // the window by hand.
        EXPECT_TRUE(boxes.texts(BoxKind::ErrorReport).isEmpty())
            << boxes.texts(BoxKind::ErrorReport).join(QStringLiteral(" | ")).toStdString();
        return outcome;
    }

    QStringList listLines() const {
        QStringList lines;
        // The lines are read untrimmed, so stored trailing spaces stay visible.
        for (int row = 0; row < window->CheckListBox1->count(); ++row) {
            lines << window->CheckListBox1->item(row)->text();
        }
        return lines;
    }
    std::vector<bool> ticks() const {
        std::vector<bool> ticked;
        for (int row = 0; row < window->CheckListBox1->count(); ++row) {
            ticked.push_back(window->CheckListBox1->item(row)->checkState() == Qt::Checked);
        }
        return ticked;
    }
    // Both sides are made canonical, so a folder reached through a symbolic link still compares
    // equal.
    QString currentFolder() const { return QFileInfo(QDir::currentPath()).canonicalFilePath(); }
    QString canonical(const QString& name) const {
        return QFileInfo(start.file(name)).canonicalFilePath();
    }
    // aguarde holds the script-update window once discovery makes one; the cast gives it as a
    // Taguarde, or null.
    Taguarde* scriptWindow() const { return qobject_cast<Taguarde*>(aguarde.data()); }

    TempFolder start;
    MessageRecorder boxes;
    std::unique_ptr<Tfrmdaltraupdate> window;
};

// The single installation's own outcomes, decided before any server is asked.
TEST_F(Discovery, SingleInstallationWithoutSysInfoStaysOpenWithUpdateDisabled) {
    // Nothing is written: no alias store and no Sys_info.INI.
    const Outcome outcome = discover();
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(outcome.status, utf8("Arquivo Sys_info.INI não encontrado."));
    EXPECT_FALSE(outcome.button1Enabled);
    EXPECT_FALSE(outcome.closingTimer);
    EXPECT_FALSE(outcome.closedAtOnce);
    EXPECT_EQ(window->CheckListBox1->count(), 0);
    EXPECT_EQ(aguarde, nullptr);
}

TEST_F(Discovery, SingleInstallationWhoseAliasIsUnknownClosesAtOnce) {
    aliases("[OUTRA]\r\nSERVER NAME=/x.fdb\r\n");
    installation(QStringLiteral("inst"), QString(), "LOJA1");

    const Outcome outcome = discover();
    ASSERT_EQ(outcome.messages.size(), 2)
        << outcome.messages.join(QStringLiteral(" | ")).toStdString();
    // Two boxes come up, the engine's error and then the alias-not-found notice, and the window
    // closes without waiting for the timer.
    EXPECT_TRUE(outcome.messages[0].startsWith(engineErrorPrefix()));
    EXPECT_TRUE(outcome.messages[0].endsWith(utf8("\r\rVerifique.")));
    EXPECT_EQ(outcome.messages[1], aliasNotFound(QStringLiteral("LOJA1")));
    EXPECT_FALSE(outcome.button1Enabled);
    EXPECT_FALSE(outcome.closingTimer);
    EXPECT_TRUE(outcome.closedAtOnce);
    EXPECT_EQ(outcome.status, utf8("DaltraUpdate"));
    // The installation root was already taken, and the DLL folder with it.
    EXPECT_EQ(currentFolder(), canonical(QStringLiteral("inst")));
    EXPECT_EQ(window->PEGA_DIR_DLL, path(QStringLiteral("inst/Arquivos_Dlls/")));
    EXPECT_EQ(aguarde, nullptr);
}

TEST_F(Discovery, SysInfoThatNamesNoFolderLeavesUpdateDisabled) {
    aliases("[LOJA1]\r\nSERVER NAME=/x.fdb\r\n");
    start.write(QStringLiteral("Sys_info.INI"),
                "BANCO DE DADOSLOJA1\r\n\r\n\r\nArquivos_Dlls\r\nPROG.EXE\r\n");

    const Outcome outcome = discover();
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(outcome.status,
              utf8("Arquivo Sys_info.INI inválido: não indica a pasta da instalação."));
    EXPECT_FALSE(outcome.button1Enabled);
    EXPECT_FALSE(outcome.closingTimer);
    EXPECT_FALSE(outcome.closedAtOnce);
    // No installation root was taken, so the start folder is still current.
    EXPECT_EQ(currentFolder(), QFileInfo(start.path()).canonicalFilePath());
}

TEST_F(Discovery, ScriptServerOutOfReachClosesAfterTheTimer) {
    const std::string local = firebird(QStringLiteral("loja1.fdb"));
    aliases("[LOJA1]\r\nSERVER NAME=" + QByteArray::fromStdString(local) + "\r\n");
    installation(QStringLiteral("inst"), QString(), "LOJA1");
    scriptServerAt(QStringLiteral("inst"), "127.0.0.59"); // nothing listens there on port 5000

    const Outcome outcome = discover();
    EXPECT_EQ(outcome.messages, QStringList{utf8(noMysql)});
    // Update stays enabled even though the server was not reached; only the timer then closes the
    // window.
    EXPECT_TRUE(outcome.button1Enabled);
    EXPECT_TRUE(outcome.closingTimer);
    EXPECT_FALSE(outcome.closedAtOnce);
    EXPECT_EQ(outcome.status, utf8("DaltraUpdate"));
    EXPECT_EQ(listLines(), QStringList{QStringLiteral("LOJA1")});
    EXPECT_EQ(ticks(), std::vector<bool>{true});
    ASSERT_NE(scriptWindow(), nullptr);
    EXPECT_EQ(scriptWindow()->parent(), window.get());
    EXPECT_FALSE(window->scriptConnections().remote.isOpen());
    EXPECT_EQ(window->scriptConnections().remote.params().at(3), "Server=127.0.0.59");

    // Left to itself, the timer closes the window, and the close step ends the script window.
    window->Timer2->start();
    // Up to 2 s for a timer of 100 ms.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }, 2000));
    EXPECT_EQ(aguarde, nullptr);
}

TEST_F(Discovery, OfflineMarkerMakesASingleInstallationOfAnOpenCompanyDatabase) {
    const std::string companies = companyDatabase({{1, path(QStringLiteral("sis")), "LOJA1"}});
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) + "\r\n");

    // The marker file is empty; the test relies only on its presence.
    start.write(QStringLiteral("offline.cfg"), "");
    Outcome outcome = discover();
    // Taken as a Tarv-Empresa installation, the missing launcher would have been reported.
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(outcome.status, utf8("Arquivo Sys_info.INI não encontrado."));
    EXPECT_FALSE(outcome.button1Enabled);
    // The company database named by the alias is left closed after discovery.
    EXPECT_FALSE(window->Database1.connected());
}

// A Tarv-Empresa installation: the company database opens through the alias "VEZUZORUDO".
TEST_F(Discovery, TarvEmpresaWithoutTheLauncherClosesAfterTheTimer) {
    const std::string companies = companyDatabase({{1, path(QStringLiteral("sis")), "LOJA1"}});
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) + "\r\n");
    std::vector<bool> enabledAtMessage;
    // Notes Button1's state each time a box comes up.
    boxes.onMessage = [&] { enabledAtMessage.push_back(window->Button1->isEnabled()); };

    const Outcome outcome = discover();
    EXPECT_EQ(outcome.messages,
              QStringList{utf8("Quando há tarv-empresa instalado a atualização tem que estar junto "
                               "com o arquivo \"TarvEmpr.exe\". Verifique")});
    // The button is disabled before the message comes up.
    EXPECT_EQ(enabledAtMessage, std::vector<bool>{false});
    EXPECT_FALSE(outcome.button1Enabled);
    EXPECT_TRUE(outcome.closingTimer);
    EXPECT_EQ(outcome.status, utf8("DaltraUpdate"));
    EXPECT_EQ(window->CheckListBox1->count(), 0);
}

TEST_F(Discovery, TarvEmpresaWithAnEmptyCompanyTableStaysOpenWithUpdateDisabled) {
    // A company table with no rows.
    const std::string companies = companyDatabase({});
    // The alias comes from TARVEMPRESA.CFG, and the old launcher will do.
    aliases("[EMPRESAS]\r\nDATABASE NAME=" + QByteArray::fromStdString(companies) + "\r\n");
    start.write(QStringLiteral("TARVEMPRESA.CFG"), "EMPRESAS\r\n");
    // An empty file under the old launcher name.
    start.write(QStringLiteral("TarvEmpr.old"), "");

    const Outcome outcome = discover();
    EXPECT_TRUE(outcome.messages.isEmpty());
    EXPECT_EQ(outcome.status, utf8("Nenhuma empresa configurado no tarv-empresa."));
    EXPECT_FALSE(outcome.button1Enabled);
    EXPECT_FALSE(outcome.closingTimer);
    EXPECT_FALSE(outcome.closedAtOnce);
}

TEST_F(Discovery, TarvEmpresaSystemFolderWithoutSysInfoClosesAfterTheTimer) {
    // The system folder exists but holds no Sys_info.INI.
    start.makeFolder(QStringLiteral("sis"));
    const std::string companies = companyDatabase({{1, path(QStringLiteral("sis")), "LOJA1"}});
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) + "\r\n");
    start.write(QStringLiteral("TarvEmpr.exe"), "");

    const Outcome outcome = discover();
    const QString systemFolder = QString::fromStdString(path(QStringLiteral("sis")) + "/");
    // The missing file is named by the system folder with a "/" after it.
    EXPECT_EQ(outcome.messages, QStringList{utf8("Não existe o arquivo \"") + systemFolder +
                                            utf8("Sys_info.INI\". Verifique")});
    EXPECT_TRUE(outcome.button1Enabled);
    EXPECT_TRUE(outcome.closingTimer);
    // path_inicio keeps that trailing "/".
    EXPECT_EQ(window->path_inicio, systemFolder.toStdString());
}

// A company database without its table: reported, and the update cannot start.
TEST_F(Discovery, UnreadableCompanyTableIsReportedAndLeavesUpdateDisabled) {
    // A database file with no EMPRESAS table in it.
    const std::string companies = firebird(QStringLiteral("empresas.fdb"));
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) + "\r\n");
    start.write(QStringLiteral("TarvEmpr.exe"), "");

    window = std::make_unique<Tfrmdaltraupdate>();
    window->show();
    // The failed read comes up as one error report rather than a message, and it leaves the
    // database closed and no script window.
    ASSERT_EQ(boxes.texts(BoxKind::ErrorReport).size(), 1);
    EXPECT_TRUE(boxes.texts(BoxKind::Message).isEmpty());
    EXPECT_FALSE(window->Button1->isEnabled());
    EXPECT_FALSE(window->Timer2->isActive());
    EXPECT_FALSE(window->Database1.connected());
    EXPECT_EQ(aguarde, nullptr);
}

// dir_sist.cfg without its final separator overrides the table, which then need not have the
// column at all; the whole list is shown first and marked from the last line up, so the third
// company is reported before the second, each after its tick was cleared; the names stay as
// stored.
TEST_F(Discovery, TarvEmpresaMarksEveryCompanyAndReportsTheMissingOnesFromTheLastUp) {
    const std::string local = firebird(QStringLiteral("loja1.fdb"));
    // The rows go in as 3, 1, 2, but the list shows LOJA1, LOJA2, LOJA3. LOJA1 keeps its three
    // trailing spaces in the list, yet its alias, which is stored without them, is still found.
    const std::string companies =
        companyDatabase({{3, "", "LOJA3"}, {1, "", "LOJA1   "}, {2, "", "LOJA2"}}, false);
    // The list's lines and ticks as each message comes up.
    QStringList listAtMessage;
    // Each snapshot reads like "LOJA1+ LOJA2- LOJA3-": the trimmed names, with + for a ticked line
    // and - for one that is not.
    boxes.onMessage = [&] {
        QString seen;
        for (int row = 0; row < window->CheckListBox1->count(); ++row) {
            const QListWidgetItem* item = window->CheckListBox1->item(row);
            seen +=
                item->text().trimmed() +
                (item->checkState() == Qt::Checked ? QStringLiteral("+ ") : QStringLiteral("- "));
        }
        listAtMessage << seen.trimmed();
    };
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) +
            "\r\n[LOJA1]\r\nSERVER NAME=" + QByteArray::fromStdString(local) + "\r\n");
    start.write(QStringLiteral("TarvEmpr.exe"), "");
    // The override has no trailing separator, yet path_inicio below still ends in "/".
    start.write(QStringLiteral("dir_sist.cfg"),
                QByteArray::fromStdString(path(QStringLiteral("sis"))) + "\r\n");
    start.makeFolder(QStringLiteral("sis"));
    installation(QStringLiteral("inst"), QStringLiteral("sis"), "LINHA1_NAO_USADA");
    scriptServerAt(QStringLiteral("inst"), "127.0.0.59");

    const Outcome outcome = discover();
    ASSERT_EQ(outcome.messages.size(), 5)
        << outcome.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(outcome.messages[0].startsWith(engineErrorPrefix()));
    EXPECT_EQ(outcome.messages[1], aliasNotFound(QStringLiteral("LOJA3")));
    EXPECT_TRUE(outcome.messages[2].startsWith(engineErrorPrefix()));
    EXPECT_EQ(outcome.messages[3], aliasNotFound(QStringLiteral("LOJA2")));
    EXPECT_EQ(outcome.messages[4], utf8(noMysql));
    // Every line is unticked for the first four boxes; LOJA1 is ticked by the fifth, which reports
    // the unreachable server.
    EXPECT_EQ(
        listAtMessage,
        (QStringList{QStringLiteral("LOJA1- LOJA2- LOJA3-"), QStringLiteral("LOJA1- LOJA2- LOJA3-"),
                     QStringLiteral("LOJA1- LOJA2- LOJA3-"), QStringLiteral("LOJA1- LOJA2- LOJA3-"),
                     QStringLiteral("LOJA1+ LOJA2- LOJA3-")}));

    EXPECT_EQ(listLines(), (QStringList{QStringLiteral("LOJA1   "), QStringLiteral("LOJA2"),
                                        QStringLiteral("LOJA3")}));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(window->path_inicio, path(QStringLiteral("sis")) + "/");
    EXPECT_EQ(window->PEGA_DIR_DLL, path(QStringLiteral("inst/Arquivos_Dlls/")));
    EXPECT_EQ(currentFolder(), canonical(QStringLiteral("inst")));
    EXPECT_FALSE(window->Database1.connected());
    EXPECT_TRUE(outcome.closingTimer);
}

// A MariaDB server on `address`:5000 with the database mssistema and the deployment's
// script-server login; its files live beside the test program.
class LoopbackMariadb {
  public:
    // Each address gets its own folder under discovery-mariadb beside the test program, for
    // example discovery-mariadb/127.0.0.57.
    explicit LoopbackMariadb(const QString& address)
        : address_(address), dir_(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/discovery-mariadb/") + address) {}
    // The server is asked to stop and given 30 s, then killed; either way its data copy is
    // removed.
    ~LoopbackMariadb() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(30000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
        // The template stays for the next run; the data of this one is of no further use.
        QDir(dir_ + QStringLiteral("/data")).removeRecursively();
    }

    // Empty when the server is up; else what went wrong.
    QString start() {
        // One initialised data folder serves every address; tests that run side by side take
        // turns at making it.
        const QString shared = QFileInfo(dir_).path();
        // The template sits beside the per-address folders and serves all of them.
        const QString templateDir = shared + QStringLiteral("/template");
        QDir().mkpath(dir_);
        // If preparing the template fails, its failure text ends the start before any server runs.
        if (const QString failure = prepareMariadbTemplate(templateDir); !failure.isEmpty()) {
            return failure;
        }
        // Each start copies the template afresh, so no database or login from an earlier run
        // remains; cp -a keeps owners and modes.
        QDir(dir_ + QStringLiteral("/data")).removeRecursively();
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-a"), templateDir, dir_ + QStringLiteral("/data")});
        server_.setProgram(QStringLiteral("mariadbd"));
        // --no-defaults keeps the host's option files out. Binding only the given loopback address
        // lets several servers share port 5000, and the socket in the server's own folder is how
        // the root client below gets in.
        server_.setArguments({QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                              QStringLiteral("--datadir=") + dir_ + QStringLiteral("/data"),
                              QStringLiteral("--bind-address=") + address_,
                              QStringLiteral("--port=5000"), QStringLiteral("--socket=") + socket(),
                              QStringLiteral("--pid-file=") + dir_ + QStringLiteral("/pid"),
                              QStringLiteral("--log-error=") + dir_ + QStringLiteral("/err.log"),
                              QStringLiteral("--innodb-buffer-pool-size=64M"),
                              QStringLiteral("--skip-name-resolve")});
        server_.start();
        // 300 tries spaced 100 ms apart give the 30 s named in the failure text.
        for (int attempt = 0; attempt < 300; ++attempt) {
            // A server that exits early is reported at once, with a pointer to its error log.
            if (server_.state() == QProcess::NotRunning) {
                return QStringLiteral("mariadbd ended; see ") + dir_ + QStringLiteral("/err.log");
            }
            if (client(QStringLiteral("SELECT 1"))) {
                // The login is the one the deployment constants hold, unscrambled and quoted for
                // SQL.
                const QString user = quoted(util::Unscramble(ScriptServerUser));
                const QString password = quoted(util::Unscramble(ScriptServerPassword));
                // Host '%' lets the login in from any address, including the TCP connection on
                // port 5000.
                if (!client(QStringLiteral("CREATE DATABASE mssistema; CREATE USER ") + user +
                            QStringLiteral("@'%' IDENTIFIED BY ") + password +
                            QStringLiteral("; GRANT ALL ON *.* TO ") + user +
                            QStringLiteral("@'%';"))) {
                    return QStringLiteral("could not create the script-server login");
                }
                return {};
            }
            QTest::qWait(100);
        }
        return QStringLiteral("mariadbd did not answer within 30 s");
    }

  private:
    QString socket() const { return dir_ + QStringLiteral("/s.sock"); }
    // Doubles backslashes and single quotes, then wraps the text in quotes: a'b\c becomes
    // 'a''b\\c'.
    static QString quoted(const std::string& text) {
        QString value = QString::fromStdString(text);
        value.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
        value.replace(QStringLiteral("'"), QStringLiteral("''"));
        return QStringLiteral("'") + value + QStringLiteral("'");
    }
    // True only if the client ends within 10 s, normally and with exit code 0; a timeout counts as
    // a failure.
    bool client(const QString& sql) const {
        QProcess run;
        run.start(QStringLiteral("mariadb"),
                  {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=socket"),
                   QStringLiteral("--socket=") + socket(), QStringLiteral("-uroot"),
                   QStringLiteral("-e"), sql});
        return run.waitForFinished(10000) && run.exitStatus() == QProcess::NormalExit &&
               run.exitCode() == 0;
    }

    QString address_;
    QString dir_;
    QProcess server_;
};

TEST_F(Discovery, SingleInstallationReadyToUpdate) {
    LoopbackMariadb server(QStringLiteral("127.0.0.57"));
    const QString failure = server.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    const std::string local = firebird(QStringLiteral("loja1.fdb"));
    aliases("[LOJA1]\r\nSERVER NAME=" + QByteArray::fromStdString(local) + "\r\n");
    // The alias is written with trailing spaces.
    installation(QStringLiteral("inst"), QString(), "LOJA1   ");
    scriptServerAt(QStringLiteral("inst"), "127.0.0.57");

    const Outcome outcome = discover();
    EXPECT_TRUE(outcome.messages.isEmpty())
        << outcome.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(outcome.status, utf8(prompt));
    EXPECT_TRUE(outcome.button1Enabled);
    // The focus is on the update button, in line with the prompt's ENTER.
    EXPECT_EQ(window->focusWidget(), window->Button1);
    EXPECT_FALSE(outcome.closingTimer);
    EXPECT_FALSE(outcome.closedAtOnce);

    // Sys_info.INI's alias is trimmed; its line is ticked.
    EXPECT_EQ(listLines(), QStringList{QStringLiteral("LOJA1")});
    EXPECT_EQ(ticks(), std::vector<bool>{true});
    EXPECT_EQ(currentFolder(), canonical(QStringLiteral("inst")));

    // The script server stays connected for the update; the local check is over.
    ASSERT_NE(scriptWindow(), nullptr);
    EXPECT_TRUE(window->scriptConnections().remote.isOpen());
    EXPECT_FALSE(window->scriptConnections().local.isOpen());
    // The local connection gets the path from the alias store.
    EXPECT_EQ(window->scriptConnections().local.params().at(0), "Database=" + local);
}

TEST_F(Discovery, LocalDatabaseMissingClosesAfterTheTimer) {
    LoopbackMariadb server(QStringLiteral("127.0.0.58"));
    const QString failure = server.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    // A path where no file is ever created.
    const std::string missing = path(QStringLiteral("sumiu.fdb"));
    aliases("[LOJA1]\r\nSERVER NAME=" + QByteArray::fromStdString(missing) + "\r\n");
    installation(QStringLiteral("inst"), QString(), "LOJA1");
    scriptServerAt(QStringLiteral("inst"), "127.0.0.58");

    const Outcome outcome = discover();
    EXPECT_EQ(outcome.messages,
              QStringList{utf8("Alias LOJA1 encontrado, mas arquivo apontado por ele ") +
                          QString::fromStdString(missing) + utf8(" não foi encontrado.")});
    // Update stays enabled and the closing timer runs, with both connections closed.
    EXPECT_TRUE(outcome.button1Enabled);
    EXPECT_TRUE(outcome.closingTimer);
    EXPECT_EQ(outcome.status, utf8("DaltraUpdate"));
    ASSERT_NE(scriptWindow(), nullptr);
    EXPECT_FALSE(window->scriptConnections().remote.isOpen());
    EXPECT_FALSE(window->scriptConnections().local.isOpen());
}

// A Tarv-Empresa installation none of whose companies has a database: nothing to check locally.
TEST_F(Discovery, NoTickedLineSkipsTheLocalDatabaseCheck) {
    LoopbackMariadb server(QStringLiteral("127.0.0.56"));
    const QString failure = server.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    const std::string companies = companyDatabase({{1, path(QStringLiteral("sis")), "LOJA1"}});
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) + "\r\n");
    start.write(QStringLiteral("TarvEmpr.exe"), "");
    start.makeFolder(QStringLiteral("sis"));
    installation(QStringLiteral("inst"), QStringLiteral("sis"), "X");
    scriptServerAt(QStringLiteral("inst"), "127.0.0.56");

    const Outcome outcome = discover();
    // The first box is the engine error. LOJA1's alias is missing, so the only line in the list
    // stays unticked.
    ASSERT_EQ(outcome.messages.size(), 2)
        << outcome.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(outcome.messages[1], aliasNotFound(QStringLiteral("LOJA1")));
    // The status is still the ready prompt and the script server stays connected, because with no
    // ticked line there is no local database to check.
    EXPECT_EQ(outcome.status, utf8(prompt));
    EXPECT_EQ(ticks(), std::vector<bool>{false});
    ASSERT_NE(scriptWindow(), nullptr);
    EXPECT_TRUE(window->scriptConnections().remote.isOpen());
}

} // namespace

#include "PythonServer.h"
#include "ui/CursorDeEspera.h"

#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <thread>

// A script server that accepts and never answers: the message comes within the connect limit,
// the wait cursor is up meanwhile and down again for the message and after it.
TEST_F(Discovery, SilentScriptServerIsReportedWithinItsLimitUnderTheWaitCursor) {
    // The script sits among the tests' fixtures. It is given port 5000 and writes the address it
    // bound into its state, which is read just below.
    PythonServer silent(
        (std::filesystem::path(__FILE__).parent_path() / "../fixtures/silent_server.py").string(),
        {"5000"});
    const std::vector<std::string> address = silent.stateLines("address");
    ASSERT_EQ(address.size(), 1u);

    const std::string local = firebird(QStringLiteral("loja1.fdb"));
    aliases("[LOJA1]\r\nSERVER NAME=" + QByteArray::fromStdString(local) + "\r\n");
    installation(QStringLiteral("inst"), QString(), "LOJA1");
    scriptServerAt(QStringLiteral("inst"), QByteArray::fromStdString(address[0]));

    // The watcher thread samples the count of wait cursors every 20 ms and keeps the highest it
    // sees; both values are atomic because two threads touch them.
    std::atomic<bool> done{false};
    std::atomic<int> mostSeen{0};
    std::thread watcher([&] {
        while (!done) {
            mostSeen = std::max(mostSeen.load(), ui::CursorDeEspera::ativos());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Starts true so that a box that never came up cannot pass the check below; the hook sets it
    // from the cursor actually in place.
    bool cursorAtMessage = true;
    boxes.onMessage = [&cursorAtMessage] {
        cursorAtMessage = QGuiApplication::overrideCursor() != nullptr;
    };
    const auto begin = std::chrono::steady_clock::now();
    const Outcome outcome = discover();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The watcher is stopped before its result is read.
    done = true;
    watcher.join();

    EXPECT_EQ(outcome.messages, QStringList{utf8(noMysql)});
    EXPECT_TRUE(outcome.closingTimer);
    // The 15 s connect limit, with room for a loaded machine; without it the wait has no end.
    EXPECT_LT(took, 60.0);
    EXPECT_GE(mostSeen.load(), 1) << "no wait cursor while the server kept silent";
    EXPECT_FALSE(cursorAtMessage) << "the wait cursor stayed up over the message";
    // No override cursor is left once discovery is over.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A Tarv-Empresa installation whose two companies both have their database: both lines ticked,
// the system folder noted, the installation root current, the first line's database checked.
TEST_F(Discovery, TarvEmpresaWithTwoCompaniesIsReadyToUpdate) {
    LoopbackMariadb server(QStringLiteral("127.0.0.55"));
    const QString failure = server.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    const std::string loja1 = firebird(QStringLiteral("loja1.fdb"));
    const std::string loja2 = firebird(QStringLiteral("loja2.fdb"));
    // The second company's DIR_SIST is never taken; path_inicio comes from the first row.
    const std::string companies =
        companyDatabase({{1, path(QStringLiteral("sis")), "LOJA1"}, {2, "/nao/usada", "LOJA2"}});
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) +
            "\r\n[LOJA1]\r\nSERVER NAME=" + QByteArray::fromStdString(loja1) +
            "\r\n[LOJA2]\r\nSERVER NAME=" + QByteArray::fromStdString(loja2) + "\r\n");
    start.write(QStringLiteral("TarvEmpr.exe"), "");
    start.makeFolder(QStringLiteral("sis"));
    installation(QStringLiteral("inst"), QStringLiteral("sis"), "NAO_USADO");
    scriptServerAt(QStringLiteral("inst"), "127.0.0.55");

    const Outcome outcome = discover();
    EXPECT_TRUE(outcome.messages.isEmpty())
        << outcome.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(outcome.status, utf8(prompt));
    EXPECT_TRUE(outcome.button1Enabled);
    EXPECT_FALSE(outcome.closingTimer);
    EXPECT_EQ(listLines(), (QStringList{QStringLiteral("LOJA1"), QStringLiteral("LOJA2")}));
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true}));
    EXPECT_EQ(window->path_inicio, path(QStringLiteral("sis")) + "/");
    EXPECT_EQ(currentFolder(), canonical(QStringLiteral("inst")));
    ASSERT_NE(scriptWindow(), nullptr);
    EXPECT_TRUE(window->scriptConnections().remote.isOpen());
    // The local check uses the first line's database.
    EXPECT_EQ(window->scriptConnections().local.params().at(0), "Database=" + loja1);
}

// The local check takes the first ticked line: a first company without a database is reported and
// left unticked, and the second one's database is the one checked.
TEST_F(Discovery, LocalCheckTakesTheFirstTickedLine) {
    LoopbackMariadb server(QStringLiteral("127.0.0.54"));
    const QString failure = server.start();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    // A path where no file is ever created.
    const std::string missing = path(QStringLiteral("sumiu.fdb"));
    const std::string companies =
        companyDatabase({{1, path(QStringLiteral("sis")), "LOJA1"}, {2, "/nao/usada", "LOJA2"}});
    // LOJA1 has no alias in the store, and LOJA2's alias points at the missing file.
    aliases("[VEZUZORUDO]\r\nSERVER NAME=" + QByteArray::fromStdString(companies) +
            "\r\n[LOJA2]\r\nSERVER NAME=" + QByteArray::fromStdString(missing) + "\r\n");
    start.write(QStringLiteral("TarvEmpr.exe"), "");
    start.makeFolder(QStringLiteral("sis"));
    installation(QStringLiteral("inst"), QStringLiteral("sis"), "NAO_USADO");
    scriptServerAt(QStringLiteral("inst"), "127.0.0.54");

    const Outcome outcome = discover();
    // The boxes are the engine error and the not-found notice for LOJA1, then the missing file for
    // LOJA2. LOJA2 stays ticked even though its file is missing, and the window closes on the
    // timer.
    ASSERT_EQ(outcome.messages.size(), 3)
        << outcome.messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(outcome.messages[1], aliasNotFound(QStringLiteral("LOJA1")));
    EXPECT_EQ(outcome.messages[2], utf8("Alias LOJA2 encontrado, mas arquivo apontado por ele ") +
                                       QString::fromStdString(missing) +
                                       utf8(" não foi encontrado."));
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true}));
    EXPECT_TRUE(outcome.closingTimer);
}
