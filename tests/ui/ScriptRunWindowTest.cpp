// The script-update window run from the main window: its database list, alias store, progress bar,
// messages, and the script-error notice that ends the program, against a real script server and
// real Firebird databases.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "ScratchFolder.h"
#include "TempFolder.h"
#include "UpdateRunScriptServer.h"

#include "db/FirebirdConnection.h"
#include "db/SqlQuote.h"
#include "scripts/ScriptConnections.h"
#include "scriptserver/HostTest.h"
#include "ui/ConfirmationWindow.h"
#include "ui/MainWindow.h"
#include "ui/ScriptErrorNotice.h"
#include "ui/ScriptPanel.h"

#include <QApplication>
#include <QListWidgetItem>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a real MariaDB script server holding an empty scripts table. The main window's
// remote parameters are pointed at that server, and the panel is built on the same connections.
class ScriptRunWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Nothing listens on the discard port, so address resolution falls back at once.
        scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", 9);
        scriptserver::HostTest::resetAddressCacheForTests();
        // Points the alias store at a file in the test folder. Tests that need aliases write that
        // file, and the others leave it missing.
        qputenv("DALTRA_ALIAS_FILE", start.file(QStringLiteral("aliases.ini")).toLocal8Bit());

        const QString failure = server.start();
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        window = std::make_unique<Tfrmdaltraupdate>();
        window->path_inicio = start.native();
        scriptsWindow = new Taguarde(window.get(), window->scriptConnections());
        // Indices 1, 2, 3 and 5 hold the user, password, server and port. The database and driver
        // entries at 0 and 4 are kept.
        db::ParamList& params = window->scriptConnections().remote.params();
        params.set(1, std::string("User_Name=") + UpdateRunScriptServer::user);
        params.set(2, std::string("Password=") + UpdateRunScriptServer::password);
        params.set(3, "Server=127.0.0.1");
        params.set(5, "Port=" + std::to_string(server.port()));
        window->scriptConnections().remote.open();
        // Rows are keyed by program and version, so adding the same version twice fails.
        window->scriptConnections().remote.execute(
            "create table scripts (programa varchar(20) not null, versao varchar(10) not null, "
            "texto longblob not null, liberado char(1), data datetime, "
            "primary key (programa, versao))");
        aguarde = scriptsWindow;
    }
    void TearDown() override {
        // Reset explicitly so the window and its connections go while the environment variable,
        // the server and the current folder still exist.
        window.reset();
        qunsetenv("DALTRA_ALIAS_FILE");
    }

    // Adds one released row ('S') for program FISCAL at the given version.
    void script(const std::string& versao, const std::string& texto) {
        window->scriptConnections().remote.execute("insert into scripts values ('FISCAL', " +
                                                   db::sqlQuote(versao) + ", " +
                                                   db::sqlQuote(texto) + ", 'S', now())");
    }

    // A new database whose VERSAO names no service file.
    std::string makeDatabase(const char* name) {
        // The database goes in the start folder, written with native separators.
        const std::string path = start.native(QString::fromLatin1(name));
        db::FirebirdConnection::createDatabase("", path, "root", "847305");
        db::FirebirdConnection local({"Database=" + path, "User_Name=root", "Password=847305"});
        local.open();
        local.execute("CREATE TABLE VERSAO (VERSAO VARCHAR(10), CAMINHO_SERVICO VARCHAR(250))");
        // The table is committed before the row is inserted. The row's version '0' sorts below
        // "0001", so every script is newer.
        local.commit();
        local.execute("INSERT INTO VERSAO (VERSAO) VALUES ('0')");
        return path;
    }

    // The entry may be an alias name or a database path; the tests use both.
    void tick(const QString& entry) {
        auto* item = new QListWidgetItem(entry, window->CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }

    // Shows the window as the update run does and waits until it has closed itself.
    bool runWindow() {
        // Showing the panel starts the run. The result is false when the panel is still visible
        // after 30 s.
        scriptsWindow->show();
        return QTest::qWaitFor([this] { return !scriptsWindow->isVisible(); }, 30000);
    }

    static std::string version(const std::string& path) {
        db::FirebirdConnection local({"Database=" + path, "User_Name=root", "Password=847305"});
        local.open();
        // Reads VERSAO from the first row of the table.
        return local.query("SELECT VERSAO FROM VERSAO").value(0, "VERSAO");
    }

    TempFolder start;
    MessageRecorder boxes;
    UpdateRunScriptServer server;
    std::unique_ptr<Tfrmdaltraupdate> window;
    Taguarde* scriptsWindow = nullptr;
};

} // namespace

TEST_F(ScriptRunWindow, UpdatesTheTickedAliasAndClosesItself) {
    script("0001", "CREATE TABLE T (A INTEGER);\r\nINSERT INTO T VALUES (7);");
    script("0002", "UPDATE T SET A = A + 1;");
    const std::string path = makeDatabase("LOJA.FDB");
    // The section is [LOJA] while the ticked entry is "Loja", so the alias must match regardless
    // of case.
    start.write(QStringLiteral("aliases.ini"),
                "[LOJA]\r\nSERVER NAME=" + QByteArray::fromStdString(path) + "\r\n");
    tick(QStringLiteral("Loja"));
    // Left unticked: the run must skip it without a message, or the message check below fails.
    auto* skipped = new QListWidgetItem(QStringLiteral("/nada/outra.fdb"), window->CheckListBox1);
    skipped->setFlags(skipped->flags() | Qt::ItemIsUserCheckable);
    skipped->setCheckState(Qt::Unchecked);

    ASSERT_TRUE(runWindow());

    // gtest evaluates the streamed text only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(boxes.messages().empty()) << boxes.messages().front();
    EXPECT_TRUE(scriptsWindow->scriptsConcluidos());
    EXPECT_TRUE(window->scriptsConcluidos()) << "the main window tells what its panel did";
    // Both scripts ran in order; the version is that of the last one.
    EXPECT_EQ(version(path), "0002");
    EXPECT_EQ(scriptsWindow->pb1->value(), 100);
    // A tolerance of 2 pixels allows for rounding when the two sizes differ by an odd number.
    EXPECT_LE((scriptsWindow->frameGeometry().center() - window->frameGeometry().center())
                  .manhattanLength(),
              2)
        << "the panel sits over the middle of the main window";
    // The run sets a wait cursor, which the closing test watches for; it must be gone afterwards.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is restored";
}

TEST_F(ScriptRunWindow, ADatabaseWithoutVersaoGetsItAndTheRunCompletes) {
    script("0001", "CREATE TABLE T (A INTEGER);");
    const std::string path = start.native(QStringLiteral("NOVA.FDB"));
    // Created bare, with no VERSAO table, before it is ticked by its path.
    db::FirebirdConnection::createDatabase("", path, "root", "847305");
    tick(QString::fromStdString(path));

    ASSERT_TRUE(runWindow());

    EXPECT_TRUE(boxes.messages().empty()) << boxes.messages().front();
    EXPECT_TRUE(scriptsWindow->scriptsConcluidos());
    EXPECT_EQ(version(path), "0001");
}

TEST_F(ScriptRunWindow, ADatabaseThatCannotBeOpenedIsShownAndEndsTheRun) {
    // The file is never created, so opening it fails.
    tick(QString::fromStdString(start.native(QStringLiteral("SUMIDA.FDB"))));

    ASSERT_TRUE(runWindow());

    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_NE(boxes.messages()[0].find("SUMIDA.FDB"), std::string::npos) << boxes.messages()[0];
    EXPECT_FALSE(scriptsWindow->scriptsConcluidos());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ScriptRunWindow, AFailingScriptIsSavedShownAndEndsTheProgramWithCode2) {
    script("0001", "CREATE TABLE T (A INTEGER);\r\nINSERT INTO TABELA_QUE_NAO_HA VALUES (1);");
    const std::string path = makeDatabase("LOJA.FDB");

    // A script error ends the program, so the run happens in a separate executable. It receives
    // the folder, the server port, the user, the password and the database path.
    QProcess child;
    child.start(QStringLiteral(DAU_SCRIPT_FAILURE_WINDOW),
                {start.path(), QString::number(server.port()),
                 QString::fromLatin1(UpdateRunScriptServer::user),
                 QString::fromLatin1(UpdateRunScriptServer::password),
                 QString::fromStdString(path)});
    ASSERT_TRUE(child.waitForFinished(90000));
    // Notices reach standard error as "NOTICE:" lines, with "|" between the title and the text.
    const QString said = QString::fromUtf8(child.readAllStandardError());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 2) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("NOTICE:Erro|SCRIPT EM EXECUÇÃO SALVO: ") +
                              start.path() + QStringLiteral("/SCRIPT_ERRO_DT_")))
        << said.toStdString();

    // The failed script counts as applied; what ran before the error stays.
    EXPECT_EQ(version(path), "0001");
    const QStringList reports =
        QDir(start.path()).entryList({QStringLiteral("SCRIPT_ERRO_DT_*.TXT")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    // The report's name ends with the database's file name.
    EXPECT_TRUE(reports[0].endsWith(QStringLiteral("_LOJA.FDB.TXT"))) << reports[0].toStdString();

    // The next start finds the report and shows it instead of updating.
    TForm1 confirmation;
    QString shown;
    // If the steps have not finished within 20 s, the watchdog ends the modal window.
    ModalDriver driver(20000);
    // Waits for the report window to run modally, keeps its label, then clicks Button3.
    driver.then([] { return activeModal<TForm2>() != nullptr; },
                [&shown] {
                    shown = activeModal<TForm2>()->Label1->text();
                    activeModal<TForm2>()->Button3->click();
                });
    // Blocks in its own loop until the driver's click closes the window.
    confirmation.exec();
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(shown, QStringLiteral("SCRIPT EM EXECUÇÃO SALVO: ") + reports[0]);
    EXPECT_EQ(confirmation.confirmacao, 0);
}

// Closing the panel while its run goes is refused, as the main window refuses: the run would go
// on unseen. Once the run is over the panel closes itself.
TEST_F(ScriptRunWindow, ThePanelCannotBeClosedWhileItsRunGoes) {
    // A loop of 3,000,000 steps keeps the run busy long enough for the probe. SET TERM changes the
    // terminator so the semicolons inside the block do not split it.
    script("0001", "SET TERM ^ ;\r\nEXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                   "WHILE (I < 3000000) DO I = I + 1; END^\r\nSET TERM ; ^\r\n");
    const std::string path = makeDatabase("LOJA.FDB");
    tick(QString::fromStdString(path));
    // The start values are the opposite of the expected ones, so a probe that never ran cannot
    // pass by accident.
    bool tried = false;
    bool closed = true;
    bool stillShown = false;
    // Tried once the run is going: it shows the wait cursor meanwhile.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // No override cursor yet means the run has not begun; check again in 20 ms.
        if (QApplication::overrideCursor() == nullptr) {
            return;
        }
        // Stopped first, so the probe fires only once even if close() processes events.
        probe.stop();
        tried = true;
        // close() returns false when the window refuses to close.
        closed = scriptsWindow->close();
        stillShown = scriptsWindow->isVisible();
    });
    // Started before runWindow, so it fires inside qWaitFor's event processing while the run goes
    // on.
    probe.start(20);

    ASSERT_TRUE(runWindow());

    ASSERT_TRUE(tried) << "the run was over before the close was tried";
    EXPECT_FALSE(closed);
    EXPECT_TRUE(stillShown);
    EXPECT_EQ(version(path), "0001");
    EXPECT_TRUE(scriptsWindow->scriptsConcluidos());
}

// A ticked alias that names no database, and a database whose row another program holds: both
// are told, neither is passed as updated, and the run counts as not concluded, so the update run
// ends "com erros".
TEST_F(ScriptRunWindow, SkippedAndLockedDatabasesEndTheRunNotConcluded) {
    script("0001", "UPDATE T SET A = 2;");
    const std::string path = makeDatabase("LOJA.FDB");
    {
        db::FirebirdConnection local({"Database=" + path, "User_Name=root", "Password=847305"});
        local.open();
        local.execute("CREATE TABLE T (A INTEGER)");
        local.commit();
        local.execute("INSERT INTO T VALUES (1)");
    }
    // The update stays uncommitted, so this connection keeps the row locked during the run.
    db::FirebirdConnection other({"Database=" + path, "User_Name=root", "Password=847305"});
    other.open();
    other.execute("UPDATE T SET A = 5");
    // No alias file is written, so this alias names no database.
    tick(QStringLiteral("Sumida"));
    tick(QString::fromStdString(path));

    ASSERT_TRUE(runWindow());
    // Released only after the run, so the run met the lock the whole time.
    other.rollback();

    ASSERT_EQ(boxes.messages().size(), 2u);
    EXPECT_EQ(boxes.messages()[0],
              "Alias Sumida sem banco de dados no BDE: os scripts desta base não "
              "foram aplicados.");
    // rfind(..., 0) == 0 checks that the message starts with this text.
    EXPECT_EQ(boxes.messages()[1].rfind("Os scripts da base " + path +
                                            " não foram aplicados: ela está "
                                            "em uso por outro programa",
                                        0),
              0u)
        << boxes.messages()[1];
    EXPECT_NE(boxes.messages()[1].find("\n\n"), std::string::npos) << "the engine's text follows";
    EXPECT_FALSE(scriptsWindow->scriptsConcluidos());
    EXPECT_FALSE(window->scriptsConcluidos());
    // The locked database keeps its version '0'.
    EXPECT_EQ(version(path), "0");
    // The lock is not counted as a script error, so no report file is written.
    EXPECT_TRUE(QDir(start.path()).entryList({QStringLiteral("SCRIPT_ERRO_DT_*")}).isEmpty());
}
