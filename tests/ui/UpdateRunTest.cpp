// The main window's side of the update run of "Atualizar agora", against a real FTP server, a real
// script server (MariaDB) for the FTP password and real files: what the trees, labels and messages
// show, the painting, and the program's end. The run itself is tested in tests/update.
#include "FtpTestServer.h"
#include "MessageRecorder.h"
#include "ScratchFolder.h"
#include "TempFolder.h"
#include "UpdateRunScriptServer.h"

#include "ftpupdate/ProgressTexts.h"
#include "platform/FileTimes.h"
#include "platform/Platform.h"
#include "scripts/ScriptConnections.h"
#include "scriptserver/HostTest.h"
#include "ui/MainWindow.h"
#include "ui/ScriptPanel.h"
#include "ui/Sleeper.h"
#include "ui/widgets/PanelStatusBar.h"
#include "util/DateTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

const char* const sucesso = "Atualização finalizada com sucesso.";
const char* const comErros =
    "Atualização finalizada com erros, feche os aplicativos e tente denovo.";

// The stored form of a password, as the principal table holds it.
std::string scramble(int shift, const std::string& plain) {
    std::string value = std::to_string(shift);
    for (char c : plain) {
        value += static_cast<char>((static_cast<unsigned char>(c) + 3 * shift) % 256);
    }
    return value;
}

double dateTime(int year, int month, int day, int hour, int minute, int second) {
    return *util::encodeDateTime(year, month, day, hour, minute, second);
}

constexpr double oneSecond = 1.0 / 86400;

// Counts how often a window is shown.
class ShowCounter : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++shows;
        }
        return QObject::eventFilter(watched, event);
    }
    int shows = 0;
};

class UpdateRun : public ::testing::Test {
  protected:
    void SetUp() override {
        // Nothing listens on the discard port: address resolution falls back at once.
        scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", 9);
        scriptserver::HostTest::resetAddressCacheForTests();
        ui::setSleeper([this](int milliseconds) {
            sleeps.push_back(milliseconds);
            if (onSleep) {
                onSleep(milliseconds);
            }
        });
        // The installation: the start folder is its root, the DLL folder beneath it.
        start.write(QStringLiteral("Sys_info.INI"),
                    "BANCO DE DADOSLOJA1\r\nlinha 2\r\nlinha 3\r\n" +
                        QByteArray::fromStdString(local("Arquivos_Dlls") + "/") + "\r\n");
        remoteFile("fiscal/prog.exe", "programa novo", dateTime(2021, 3, 5, 10, 20, 30));
        remoteFile("fiscal/leiame.txt", "leia", recent);
        remoteFile("fiscal/Arquivos_dlls/lib1.dll", "biblioteca", dateTime(2020, 1, 2, 3, 4, 6));
        remoteFile("fiscal/NFe/nfe.xml", "<nfe/>", dateTime(2019, 7, 8, 9, 10, 12));
    }
    void TearDown() override {
        window.reset();
        ui::setSleeper({});
    }

    std::string local(const std::string& name) const {
        return start.native(QString::fromStdString(name));
    }
    QByteArray localContent(const std::string& name) const {
        return start.read(QString::fromStdString(name));
    }

    void remoteFile(const std::string& name, const std::string& content, double modified) const {
        const std::string path = remote.write(name, content);
        ASSERT_TRUE(platform::setFileModifiedTime(path, modified));
    }

    // atualiza.cfg naming the test's FTP server.
    void atualizaCfg(int ftpPort, const QByteArray& line3 = "TRUE", const QByteArray& line4 = "") {
        start.write(QStringLiteral("atualiza.cfg"), "127.0.0.1\r\n" + QByteArray::number(ftpPort) +
                                                        "\r\n" + line3 + "\r\n" + line4 + "\r\n");
    }

    // Script server with the FTP passwords; the main window and its script-update window on it.
    void scriptServerAndWindow() {
        const QString failure = scriptServer.start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        window = std::make_unique<Tfrmdaltraupdate>();
        db::MysqlConnection& remote = window->scriptConnections().remote;
        auto* scriptsWindow = new Taguarde(window.get(), window->scriptConnections());
        db::ParamList& params = remote.params();
        params.set(1, std::string("User_Name=") + UpdateRunScriptServer::user);
        params.set(2, std::string("Password=") + UpdateRunScriptServer::password);
        params.set(3, "Server=127.0.0.1");
        params.set(5, "Port=" + std::to_string(scriptServer.port()));
        remote.open();
        remote.execute("create table principal (senha_ftp varchar(40), senha_ftp2 varchar(40))");
        remote.execute("insert into principal values ('" + scramble(2, ftpPassword) + "', '" +
                       scramble(1, ftpPassword2) + "')");
        scriptsWindow->installEventFilter(&scriptShows);
        aguarde = scriptsWindow;
    }

    int fetches(const FtpTestServer& server) const {
        const std::vector<std::string> commands = server.commands();
        return static_cast<int>(
            std::count_if(commands.begin(), commands.end(),
                          [](const std::string& c) { return c.rfind("RETR ", 0) == 0; }));
    }

    // State image of the node that lists `name`; -1 when there is none.
    static int image(QTreeWidget* tree, const QString& name) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->text(0).endsWith(QLatin1Char(' ') + name)) {
                return tree->topLevelItem(i)->data(0, Qt::UserRole).toInt();
            }
        }
        return -1;
    }
    static std::vector<int> images(QTreeWidget* tree) {
        std::vector<int> result;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            result.push_back(tree->topLevelItem(i)->data(0, Qt::UserRole).toInt());
        }
        return result;
    }

    QString currentFolder() const { return QFileInfo(QDir::currentPath()).canonicalFilePath(); }
    QString startFolder() const { return QFileInfo(start.path()).canonicalFilePath(); }

    const std::string ftpPassword = "segredo1";
    const std::string ftpPassword2 = "segredo2";
    // Three days ago at 10:42:10: listed with its time of day instead of a year.
    const double recent = util::dateOf(util::now()) - 3 + (10 * 3600 + 42 * 60 + 10) * oneSecond;

    ScratchFolder remote;
    TempFolder start;
    MessageRecorder boxes;
    UpdateRunScriptServer scriptServer;
    ShowCounter scriptShows;
    std::vector<int> sleeps;
    std::function<void(int)> onSleep;
    std::unique_ptr<Tfrmdaltraupdate> window;
};

TEST_F(UpdateRun, FirstRunFetchesEverythingTheNextOnlyWhatChanged) {
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    scriptServerAndWindow();

    window->batualizarClick();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(window->lblstatus->text(), utf8(sucesso));
    EXPECT_EQ(window->lblcontador->text(), QString());
    EXPECT_EQ(window->Label3->text(), QString());
    EXPECT_EQ(scriptShows.shows, 1);
    EXPECT_FALSE(aguarde->isVisible());
    EXPECT_TRUE(window->Button1->isEnabled());
    EXPECT_TRUE(window->Button3->isEnabled());
    EXPECT_FALSE(window->ftpConectado());
    EXPECT_EQ(currentFolder(), startFolder());
    EXPECT_EQ(fetches(server), 4);

    // Each remote folder into its own local folder; the missing subfolders were made.
    EXPECT_EQ(localContent("prog.exe"), "programa novo");
    EXPECT_EQ(localContent("leiame.txt"), "leia");
    EXPECT_EQ(localContent("Arquivos_Dlls/lib1.dll"), "biblioteca");
    EXPECT_EQ(localContent("NFe/nfe.xml"), "<nfe/>");

    // Stamped with the listed time: a year alone means 00:00, and a listing that begins with "."
    // and ".." is taken three hours earlier.
    EXPECT_NEAR(*platform::fileModifiedTime(local("prog.exe")), dateTime(2021, 3, 4, 21, 0, 0),
                oneSecond);
    EXPECT_NEAR(*platform::fileModifiedTime(local("leiame.txt")),
                util::dateOf(recent) + (7 * 3600 + 42 * 60) * oneSecond, oneSecond);

    // Subfolder entries get a node but are never fetched; every node is green after the run.
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 4);
    EXPECT_EQ(image(window->TreeView1, QStringLiteral("Arquivos_dlls")), 1);
    EXPECT_EQ(image(window->TreeView1, QStringLiteral("NFe")), 1);
    EXPECT_EQ(images(window->TreeView1), std::vector<int>(4, 1));
    EXPECT_EQ(images(window->TreeView2), std::vector<int>{1});
    EXPECT_EQ(images(window->TreeView3), std::vector<int>{1});
    for (QTreeWidget* tree : {window->TreeView1, window->TreeView2, window->TreeView3}) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            const QString text = tree->topLevelItem(i)->text(0);
            EXPECT_FALSE(text.contains(QStringLiteral("remsup"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral(" 0        0        "))) << text.toStdString();
        }
    }
    // The raw listings, "." and ".." included, stay in the hidden text boxes.
    EXPECT_EQ(window->Memo1->document()->blockCount(), 6);
    EXPECT_TRUE(window->Memo1->toPlainText().contains(QStringLiteral("remsup")));
    EXPECT_EQ(window->Memo2->document()->blockCount(), 3);
    EXPECT_EQ(window->Memo3->document()->blockCount(), 3);

    // Nothing changed: nothing fetched.
    window->batualizarClick();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(fetches(server), 4);
    EXPECT_EQ(window->lblstatus->text(), utf8(sucesso));
    EXPECT_EQ(images(window->TreeView1), std::vector<int>(4, 1));
    EXPECT_EQ(scriptShows.shows, 2);

    // One changed file is fetched alone.
    remoteFile("fiscal/NFe/nfe.xml", "<nfe versao=\"2\"/>", dateTime(2022, 6, 1, 8, 0, 0));
    window->batualizarClick();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(fetches(server), 5);
    const std::vector<std::string> commands = server.commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "RETR nfe.xml"), commands.end());
    EXPECT_EQ(localContent("NFe/nfe.xml"), "<nfe versao=\"2\"/>");
    EXPECT_EQ(localContent("prog.exe"), "programa novo");
}

// A file that cannot be replaced, a local folder that cannot be made, and a name that would leave
// its folder: each fails on its own, the rest is fetched, and the script update is not shown.
TEST_F(UpdateRun, FailuresAreReportedAndTheOtherFilesStillFetched) {
    remoteFile("fiscal/..\\fora.txt", "fora", dateTime(2021, 3, 5, 10, 20, 30));
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    start.write(QStringLiteral("prog.exe/dentro.txt"), "ocupado"); // a folder in the way
    start.write(QStringLiteral("NFe"), "não é pasta");
    scriptServerAndWindow();

    window->batualizarClick();
    EXPECT_EQ(window->lblstatus->text(), utf8(comErros));
    EXPECT_EQ(scriptShows.shows, 0);
    EXPECT_TRUE(boxes.texts(BoxKind::ErrorReport).isEmpty());
    const QStringList information = boxes.texts(BoxKind::Information);
    ASSERT_EQ(information.size(), 3) << information.join(QStringLiteral(" | ")).toStdString();
    // In Portuguese, the fetch error's own text as detail.
    EXPECT_TRUE(information[0].startsWith(
        utf8("Não foi possível baixar o arquivo \"prog.exe\".\n\nDetalhe: ")))
        << information[0].toStdString();
    EXPECT_GT(information[0].size(), 60);
    EXPECT_TRUE(information.contains(utf8("Nome de arquivo inválido recebido do servidor: ") +
                                     QStringLiteral("..\\fora.txt")))
        << information.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(information.contains(utf8("Não foi possível usar a pasta \"") +
                                     QString::fromStdString(local("NFe")) +
                                     utf8("\"; seus arquivos não foram atualizados.")))
        << information.join(QStringLiteral(" | ")).toStdString();

    EXPECT_EQ(image(window->TreeView1, QStringLiteral("prog.exe")), 4);
    EXPECT_EQ(image(window->TreeView1, QStringLiteral("..\\fora.txt")), 4);
    EXPECT_EQ(image(window->TreeView1, QStringLiteral("leiame.txt")), 1);
    EXPECT_EQ(localContent("prog.exe/dentro.txt"), "ocupado");
    EXPECT_EQ(localContent("leiame.txt"), "leia");
    EXPECT_EQ(localContent("Arquivos_Dlls/lib1.dll"), "biblioteca");

    // Nothing from the NFe folder landed anywhere, and nothing outside the folder was written.
    EXPECT_EQ(localContent("NFe"), utf8("não é pasta").toUtf8());
    EXPECT_EQ(window->TreeView3->topLevelItemCount(), 0);
    EXPECT_FALSE(start.exists(QStringLiteral("nfe.xml")));
    EXPECT_FALSE(start.exists(QStringLiteral("Arquivos_Dlls/nfe.xml")));
    EXPECT_FALSE(start.exists(QStringLiteral("..\\fora.txt")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(start.path()).path() + QStringLiteral("/fora.txt")));
    EXPECT_EQ(currentFolder(), startFolder());
}

// An error the run does not catch ends it where it happens: reported with its own text, the
// connection closed, the buttons back, no outcome.
TEST_F(UpdateRun, ErrorThatTheRunDoesNotCatchEndsIt) {
    fs::remove_all(remote.file("fiscal/NFe"));
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    scriptServerAndWindow();

    window->batualizarClick();
    const QStringList reports = boxes.texts(BoxKind::ErrorReport);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(
        utf8("O servidor FTP recusou ou interrompeu a atualização.\n\nDetalhe: NFe: ")))
        << reports[0].toStdString();
    EXPECT_NE(window->lblstatus->text(), utf8(sucesso));
    EXPECT_NE(window->lblstatus->text(), utf8(comErros));
    EXPECT_EQ(scriptShows.shows, 0);
    EXPECT_FALSE(window->ftpConectado());
    EXPECT_TRUE(window->Button1->isEnabled());
    EXPECT_TRUE(window->Button3->isEnabled());
    // The run had made Arquivos_Dlls current; the installation root is current again.
    EXPECT_EQ(currentFolder(), startFolder());
    EXPECT_EQ(localContent("Arquivos_Dlls/lib1.dll"), "biblioteca");
}

// Message boxes of a child process, written where the parent can read them.
class StderrBoxes : public MessageRecorder {
  public:
    void plainBox(const QString& text) override {
        QString shown = text;
        shown.replace(QLatin1Char('\r'), QLatin1Char('|'));
        std::cerr << "BOX:" << shown.toStdString() << std::endl;
    }
};

TEST_F(UpdateRun, ConnectionFailureEndsTheProgramWithCode2) {
    GTEST_FLAG_SET(death_test_style, "fast");
    FtpTestServer server(remote.path(), "outra senha");
    struct Case {
        const char* what;
        int port;
    };
    scriptServerAndWindow();
    for (const Case& c : {Case{"wrong password", server.port()}, Case{"nothing listens", 1}}) {
        SCOPED_TRACE(c.what);
        atualizaCfg(c.port);
        EXPECT_EXIT(
            {
                StderrBoxes boxes;
                window->batualizarClick();
            },
            ::testing::ExitedWithCode(2),
            "BOX:Não foi possível estabelecer conexão ftp\\.\\|\\|TENTE MAIS TARDE\\.\\|.+");
    }
}

TEST_F(UpdateRun, LauncherIsFetchedAndThePreviousOneKept) {
    remoteFile("VezuZorudo/TarvEmpr.exe", "lancador novo", dateTime(2021, 3, 5, 10, 20, 30));
    FtpTestServer server(remote.path(), ftpPassword);
    atualizaCfg(server.port());
    start.write(QStringLiteral("TarvEmpr.exe"), "lancador velho");
    scriptServerAndWindow();
    ASSERT_EQ(window->arq_tarvempr, local("TarvEmpr.exe"));

    window->batualizarClick();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(window->lblstatus->text(), utf8(sucesso));
    EXPECT_EQ(localContent("TarvEmpr.exe"), "lancador novo");
    EXPECT_EQ(localContent("TarvEmpr.old"), "lancador velho");
    EXPECT_FALSE(window->Memo4->toPlainText().isEmpty());
    EXPECT_EQ(window->StatusBar1->text(), utf8("Desconectado!"));

    // A server without the launcher's folder: the step is skipped, which is no failure.
    fs::remove_all(remote.file("VezuZorudo"));
    window->batualizarClick();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(window->lblstatus->text(), utf8(sucesso));
    EXPECT_EQ(localContent("TarvEmpr.exe"), "lancador novo");
}

// The handlers only place the progress texts; the texts themselves are tested with their rules.
TEST(UpdateRunProgress, HandlersWriteTheLabelsGaugeAndStatusBar) {
    TempFolder start;
    Tfrmdaltraupdate window;
    window.BytesToTransfer = 2048000;
    window.ftpupdateWorkBegin();
    EXPECT_NEAR(window.STime, util::now(), 5 * oneSecond);
    EXPECT_EQ(window.TransferRate, 0.0);

    window.STime = util::now() - 2.5 * oneSecond;
    window.ftpupdateWork(1024000);
    const ftpupdate::NumberSeparators separators = ftpupdate::systemNumberSeparators();
    EXPECT_EQ(window.lblcontador->text().toStdString(),
              ftpupdate::lblcontadorText(1024000, 2048000, separators));
    EXPECT_TRUE(window.lblstatus->text().startsWith(QStringLiteral("Taxa de Transferencia: ")));
    EXPECT_TRUE(window.lblstatus->text().contains(QStringLiteral("Tempo de download  0: 0: 2")))
        << window.lblstatus->text().toStdString();
    EXPECT_NEAR(window.TransferRate, 400.0, 20.0);
    EXPECT_EQ(window.Gauge1->value(), 50);

    window.ftpupdateWorkEnd(net::WorkMode::Read);
    EXPECT_EQ(window.lblstatus->text(), QStringLiteral("Download!!"));
    EXPECT_EQ(window.lblcontador->text().toStdString(),
              ftpupdate::lblcontadorEndText(2048000, separators));

    window.ftpupdateStatus(net::FtpStatus::Connecting, "ignorado");
    EXPECT_EQ(window.StatusBar1->text(), QStringLiteral("Conectando.."));
    window.ftpupdateStatus(net::FtpStatus::Text, "220 pronto");
    EXPECT_EQ(window.StatusBar1->text(), QStringLiteral("220 pronto"));
    window.ftpupdateStatus(net::FtpStatus::Disconnected, "");
    EXPECT_EQ(window.StatusBar1->text(), QStringLiteral("Desconectado!"));
    EXPECT_EQ(window.Gauge1->value(), 0);
    EXPECT_TRUE(window.ProgressBar1->isHidden());
}

// The gauge is yellow from the first transfer of the first run.
TEST(UpdateRunProgress, GaugeIsYellowFromTheFirstTransfer) {
    TempFolder start;
    Tfrmdaltraupdate window;
    window.BytesToTransfer = 1000;
    window.ftpupdateWorkBegin();
    window.ftpupdateWork(500);
    EXPECT_TRUE(window.Gauge1->styleSheet().contains(QStringLiteral("yellow")))
        << window.Gauge1->styleSheet().toStdString();
}

} // namespace

// A server lost mid-run, whichever step lost it, ends the run "com erros" with one message in
// Portuguese carrying the library's text as detail; the buttons come back and the root is current.
TEST_F(UpdateRun, ALostServerEndsTheRunWithErrorsAndOneMessage) {
    // Well over 64 MiB of listing lines for NFe.
    const std::string line = "-rw-r--r-- 1 remsup remsup 6 Mar 05  2021 " + std::string(60, 'x');
    std::string huge;
    huge.reserve((65u << 20) + line.size() * 2);
    while (huge.size() < (65u << 20)) {
        huge += line + "\r\n";
    }
    const std::string hugeListing = remote.write("listing-huge", huge);
    huge.clear();
    huge.shrink_to_fit();
    scriptServerAndWindow();

    struct Case {
        const char* what;
        FtpServerOptions options;
        const char* lead;
        const char* detail;
    };
    const char* const gone = "A conexão com o servidor FTP foi perdida e não pôde ser refeita.";
    const Case cases[] = {
        {"server dies at a fetch", {.dieOn = "RETR"}, gone, "Connection to the FTP server lost"},
        {"server dies at a folder change",
         {.dieOn = "CWD NFe"},
         gone,
         "Connection to the FTP server lost"},
        {"a listing over 64 MiB",
         {.listings = {{"fiscal/NFe", hugeListing}}},
         "O servidor FTP enviou uma listagem de pasta grande demais",
         "Listing larger than 64 MiB refused."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        const int shows = scriptShows.shows;
        FtpTestServer server(remote.path(), ftpPassword, c.options);
        atualizaCfg(server.port());

        window->batualizarClick();

        EXPECT_EQ(window->lblstatus->text(), utf8(comErros));
        EXPECT_EQ(scriptShows.shows, shows);
        EXPECT_TRUE(boxes.texts(BoxKind::ErrorReport).isEmpty())
            << boxes.texts(BoxKind::ErrorReport).join(QStringLiteral(" | ")).toStdString();
        const QStringList information = boxes.texts(BoxKind::Information);
        ASSERT_EQ(information.size(), 1) << information.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(information[0].startsWith(utf8(c.lead))) << information[0].toStdString();
        EXPECT_TRUE(information[0].contains(QStringLiteral("Detalhe: ") + utf8(c.detail)))
            << information[0].toStdString();
        EXPECT_TRUE(window->Button1->isEnabled());
        EXPECT_TRUE(window->Button3->isEnabled());
        EXPECT_FALSE(window->ftpConectado());
        EXPECT_EQ(currentFolder(), startFolder());
    }
}

// The close box during the pause before a try: the status line counts down to the try, the run
// ends there without the lost server's message, and the window closes once the run is over.
TEST_F(UpdateRun, CloseBoxDuringAPauseEndsTheRunAndClosesTheWindow) {
    scriptServerAndWindow();
    FtpTestServer server(remote.path(), ftpPassword, {.dieOn = "RETR"});
    atualizaCfg(server.port());
    const int shows = scriptShows.shows;
    QString duringPause;
    QTimer::singleShot(800, window.get(), [&] {
        duringPause = window->StatusBar1->text();
        window->close();
    });

    window->batualizarClick();

    EXPECT_TRUE(duringPause.startsWith(QStringLiteral("Conexão interrompida em ")) &&
                duringPause.contains(QStringLiteral("; nova tentativa em ")))
        << duringPause.toStdString();
    for (const auto& box : boxes.shown) {
        ADD_FAILURE() << "a message box: " << box.text.toStdString();
    }
    EXPECT_EQ(window->lblstatus->text(), utf8(comErros));
    EXPECT_EQ(scriptShows.shows, shows);
    // Closed: the close step took the script-update window with it.
    EXPECT_TRUE(aguarde.isNull());
    EXPECT_EQ(currentFolder(), startFolder());
}

// A listing line of megabytes (a symbolic link to a target of megabytes) costs the run a moment,
// with the window shown: laying out the whole line in its node froze the window for 17 s.
TEST_F(UpdateRun, AMultiMegabyteListingLineCostsAMoment) {
    // The size of prog.exe, which the fetch checks; a link's listed size is not checked.
    const std::string stamp = " 1 remsup   remsup         13 Mar 05  2021 ";
    const std::string listing = "-rw-r--r--" + stamp + "prog.exe\r\n" + "lrwxrwxrwx" + stamp +
                                "atalho -> " + std::string(4 << 20, 'b') + "\r\n";
    remoteFile("fiscal/atalho", "alvo", dateTime(2021, 3, 5, 10, 20, 30));
    FtpTestServer server(remote.path(), ftpPassword,
                         {.listings = {{"fiscal", remote.write("listing-long", listing)}}});
    atualizaCfg(server.port());
    scriptServerAndWindow();
    window->show();
    boxes.shown.clear(); // what showing the window said of this installation

    window->batualizarClick();

    // The node's cut below is what keeps the run short (the whole line laid out took 17-21 s on
    // an idle machine).
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.left(200).toStdString();
    EXPECT_EQ(localContent("prog.exe"), "programa novo");
    EXPECT_EQ(localContent("atalho"), "alvo");
    ASSERT_EQ(window->TreeView1->topLevelItemCount(), 2);
    // The node shows the line's beginning, cut where no one reads on.
    const QString node = window->TreeView1->topLevelItem(1)->text(0);
    EXPECT_TRUE(node.startsWith(QStringLiteral("lrwxrwxrwx 1 0      ")))
        << node.left(80).toStdString();
    EXPECT_LT(node.size(), 1000);
    EXPECT_TRUE(node.endsWith(QChar(0x2026)));
}
