// The main update window: controls, creation step, buttons, closing timer and close step.
#include "MessageRecorder.h"
#include "SpyMainWindow.h"
#include "TempFolder.h"

#include "platform/LibraryNames.h"
#include "platform/Platform.h"
#include "ui/widgets/ImageList.h"
#include "ui/widgets/PanelStatusBar.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString clientLibrary = QString::fromLatin1(platform::kMysqlClientFile);
const QString privateCopy = QString::fromLatin1(platform::kMysqlPrivateCopyFile);

// Builds a four-line Sys_info.INI with CR LF endings. Only the fourth line matters here: it
// carries the DLL folder for the creation and close steps.
QByteArray sysInfo(const QByteArray& dllLine) {
    return "ALIAS         VEZUZORUDO\r\nlinha 2\r\nlinha 3\r\n" + dllLine + "\r\n";
}

// Going through the "text" property lets labels, buttons and other widget kinds be compared alike,
// without casts.
QString textOf(const QObject* control) {
    return control->property("text").toString();
}

} // namespace

TEST(MainWindow, StartsWithItsControlsAndTexts) {
    TempFolder folder;
    MessageRecorder boxes;
    Tfrmdaltraupdate window;

    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Atualização de Sistema Fiscal"));
    const std::pair<const char*, const char*> texts[] = {
        {"Label1", "Quorvel ADM e PDV"},
        {"Label2", "Atualização do Sistema Fiscal"},
        {"Label6", "Raiz \\"},
        {"Label4", "Arquivos Dlls"},
        {"Label5", "NFe"},
        {"Label11", "Base de Dados"},
        {"lblstatus", " "},
        {"lblcontador", " "},
        {"Label3", " "},
        {"Button1", "&Atualizar agora"},
        {"Button3", "&Sair"},
    };
    // Controls are found by object name, so renaming an object fails this test even if its text is
    // right.
    for (const auto& [name, text] : texts) {
        const QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(textOf(control), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(window.StatusBar1->text(), QString::fromUtf8("DaltraUpdate"));
    EXPECT_TRUE(window.Button1->isEnabled());
    EXPECT_TRUE(window.Button3->isEnabled());
    EXPECT_EQ(window.Gauge1->value(), 0);
    EXPECT_TRUE(window.CheckListBox1->isEnabled());
    EXPECT_EQ(window.CheckListBox1->count(), 0);
    for (const QTreeWidget* tree : {window.TreeView1, window.TreeView2, window.TreeView3}) {
        EXPECT_EQ(tree->topLevelItemCount(), 0);
        EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
    EXPECT_EQ(window.Timer2->interval(), 100);
    EXPECT_FALSE(window.Timer2->isActive());

    // Children of a hidden window always report isVisible false, so the memos are checked only
    // after the window is exposed; before that the check would pass for any memo.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const char* name : {"Memo1", "Memo2", "Memo3", "Memo4"}) {
        const auto* memo = window.findChild<QPlainTextEdit*>(QString::fromLatin1(name));
        ASSERT_NE(memo, nullptr) << name;
        EXPECT_FALSE(memo->isVisible()) << name;
    }

    // State images: 0 green, 1 green, 2 blue, 3 amber, 4 red, each 16 x 16.
    ASSERT_EQ(window.ImageList1, window.findChild<ui::ImageList*>("ImageList1"));
    ASSERT_EQ(window.ImageList1->count(), 5);
    // Hue bounds in degrees for indexes 0 to 4. The pixel sampled is the middle column, two thirds
    // down: at device pixel ratio 1 that is (8, 10). A hue of 120 passes index 0 but fails index
    // 2.
    const std::pair<int, int> hueRanges[] = {{90, 150}, {90, 150}, {200, 240}, {30, 50}, {0, 15}};
    for (int index = 0; index < 5; ++index) {
        const QPixmap ball = window.ImageList1->image(index);
        EXPECT_EQ(ball.deviceIndependentSize(), QSizeF(16, 16)) << index;
        const QImage picture = ball.toImage();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() * 2 / 3);
        EXPECT_GE(middle.hue(), hueRanges[index].first) << index;
        EXPECT_LE(middle.hue(), hueRanges[index].second) << index;
    }
    window.close();
}

TEST(MainWindow, CreationStepCopiesTheClientLibrary) {
    struct Case {
        const char* label;
        std::function<void(const TempFolder&)> prepare;
        QString dllFolder; // where the library and its private copy lie, inside the temp folder
    };
    const Case cases[] = {
        {"DLL folder from line 4",
         [](const TempFolder& folder) {
             // A stale private copy is planted first. Reading "client" afterwards shows the
             // creation step overwrites it.
             folder.write("start/Sys_info.INI", sysInfo(folder.native("dlls/").c_str()));
             folder.write("dlls/" + clientLibrary, "client");
             folder.write("dlls/" + privateCopy, "stale copy");
         },
         "dlls/"},
        {"three lines: the current folder",
         [](const TempFolder& folder) {
             // With no fourth line, the copy lands in start, which is made current below.
             folder.write("start/Sys_info.INI", "ALIAS         VEZUZORUDO\r\nx\r\ny\r\n");
             folder.write("start/" + clientLibrary, "client");
         },
         "start/"},
        {"Sys_info.INI of the parent folder",
         [](const TempFolder& folder) {
             // Only the parent holds Sys_info.INI and start is empty, so the creation step must
             // look one folder up.
             folder.write("Sys_info.INI", sysInfo(folder.native("dlls/").c_str()));
             folder.makeFolder("start");
             folder.write("dlls/" + clientLibrary, "client");
         },
         "dlls/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        MessageRecorder boxes;
        c.prepare(folder);
        // The folder is made current before the window is built because the creation step runs
        // during construction; path_inicio is then compared to this folder.
        QDir::setCurrent(folder.file("start"));
        {
            Tfrmdaltraupdate window;
            // Contents equal to the source show a real copy, not a new empty file.
            EXPECT_EQ(folder.read(c.dllFolder + privateCopy), QByteArray("client"));
            EXPECT_EQ(window.path_inicio,
                      QDir::toNativeSeparators(QDir::currentPath()).toStdString());
            EXPECT_TRUE(window.PEGA_DIR_DLL.empty());
        }
        // Destroying the window is not closing it: the copy stays.
        EXPECT_TRUE(folder.exists(c.dllFolder + privateCopy));
        EXPECT_TRUE(boxes.shown.empty());
    }
}

TEST(MainWindow, CreationStepWithoutClientLibraryCopiesNothing) {
    TempFolder folder;
    MessageRecorder boxes;
    folder.write("Sys_info.INI", sysInfo(folder.native("dlls/").c_str()));
    folder.makeFolder("dlls");
    Tfrmdaltraupdate window;
    // With nothing to copy, no copy appears anywhere and no box is shown.
    EXPECT_FALSE(folder.exists("dlls/" + privateCopy));
    EXPECT_FALSE(folder.exists(privateCopy));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MainWindow, CreationStepFindsTheCompanyLauncher) {
    // The cases are: no file, exact .exe, .old, lower-case stem with .OLD, and .bak. When found,
    // the expected path always ends in TarvEmpr.exe, even if only the .old file exists.
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false},       {"TarvEmpr.exe", true},  {"TarvEmpr.old", true},
        {"tarvempr.OLD", true}, {"TarvEmpr.bak", false},
    };
    for (const auto& [present, found] : cases) {
        SCOPED_TRACE(present ? present : "no launcher");
        TempFolder folder;
        if (present) {
            folder.write(present, "launcher");
        }
        Tfrmdaltraupdate window;
        const std::string expected =
            found ? QDir::toNativeSeparators(QDir::currentPath()).toStdString() +
                        platform::separator() + "TarvEmpr.exe"
                  : std::string();
        EXPECT_EQ(window.arq_tarvempr, expected);
    }
}

TEST(MainWindow, UnreadableSysInfoIsReportedAndDoesNotTrapTheUser) {
    TempFolder folder;
    MessageRecorder boxes;
    // A folder with this name exists but cannot be read as a file.
    folder.makeFolder("Sys_info.INI");
    folder.write("TarvEmpr.exe", "launcher");

    ScriptedMainWindow window;
    ASSERT_EQ(boxes.texts(BoxKind::ErrorReport).size(), 1);
    EXPECT_TRUE(boxes.texts(BoxKind::ErrorReport).front().contains("Sys_info.INI"));
    // The rest of the creation step still runs.
    EXPECT_EQ(window.path_inicio, QDir::toNativeSeparators(QDir::currentPath()).toStdString());
    EXPECT_FALSE(window.arq_tarvempr.empty());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.close());
    // Closing is not blocked. The second report comes from the close step, which reads
    // Sys_info.INI again.
    EXPECT_EQ(boxes.texts(BoxKind::ErrorReport).size(), 2);
}

TEST(MainWindow, CloseStepRemovesPrivateCopyOfTheCurrentFolderAndScriptWindow) {
    TempFolder folder;
    MessageRecorder boxes;
    // Created in the start folder; by closing time the installation root is current.
    folder.write("start/Sys_info.INI", "a\r\nb\r\nc\r\n");
    folder.write("start/" + clientLibrary, "client");
    folder.write("raiz/Sys_info.INI", sysInfo(folder.native("raiz/dlls/").c_str()));
    folder.write("raiz/dlls/" + privateCopy, "copy made for the installation");
    QDir::setCurrent(folder.file("start"));

    ScriptedMainWindow window;
    ASSERT_TRUE(folder.exists("start/" + privateCopy));
    // The close step must destroy this widget, so the pointer is null afterwards.
    aguarde = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Changing folders after creation shows the close step reads Sys_info.INI from the folder
    // current at close time. So raiz/dlls loses its copy while start keeps its own.
    QDir::setCurrent(folder.file("raiz"));

    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(aguarde.isNull());
    EXPECT_FALSE(folder.exists("raiz/dlls/" + privateCopy));
    EXPECT_TRUE(folder.exists("start/" + privateCopy));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MainWindow, CloseIsRefusedWhileTheRunIsInProgress) {
    TempFolder folder;
    MessageRecorder boxes;
    folder.write(clientLibrary, "client");

    ScriptedMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(folder.exists(privateCopy));

    // The defaults are the opposite of what each check expects, so an unrecorded field fails.
    struct DuringRun {
        bool button1 = true;
        bool button3 = true;
        bool closed = true;
        bool visible = false;
        bool copyKept = false;
    };
    std::vector<DuringRun> seen;
    // This replaces the work Button1 starts. Inside it the window tries to close itself mid-run.
    window.run = [&](ScriptedMainWindow& self) {
        DuringRun now;
        now.button1 = self.Button1->isEnabled();
        now.button3 = self.Button3->isEnabled();
        now.closed = self.close();
        now.visible = self.isVisible();
        now.copyKept = folder.exists(privateCopy);
        seen.push_back(now);
    };

    // A finished run leaves the window ready for another one.
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    // The second click only counts if the first run re-enabled Button1; otherwise runs would stay
    // at 1.
    ASSERT_EQ(window.runs, 2);
    for (const DuringRun& now : seen) {
        EXPECT_FALSE(now.button1);
        EXPECT_FALSE(now.button3);
        EXPECT_FALSE(now.closed);
        EXPECT_TRUE(now.visible);
        EXPECT_TRUE(now.copyKept);
    }
    EXPECT_TRUE(window.Button1->isEnabled());
    EXPECT_TRUE(window.Button3->isEnabled());

    EXPECT_TRUE(window.close());
    // Only a close after the runs removes the private copy.
    EXPECT_FALSE(folder.exists(privateCopy));
}

TEST(MainWindow, RunIsRefusedWhileConnectedToFtp) {
    TempFolder folder;
    MessageRecorder boxes;
    ScriptedMainWindow window;
    // While marked connected, Button1 shows "Conectado no FTP" and runs nothing.
    window.connected = true;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(window.Button1, Qt::LeftButton);
    EXPECT_EQ(window.runs, 0);
    EXPECT_EQ(boxes.texts(BoxKind::Message), QStringList{QString::fromUtf8("Conectado no FTP")});
    EXPECT_TRUE(window.Button1->isEnabled());
    EXPECT_TRUE(window.Button3->isEnabled());

    // "Sair" drops the connection before closing.
    QTest::mouseClick(window.Button3, Qt::LeftButton);
    // Sair disconnects exactly once before hiding the window.
    EXPECT_EQ(window.disconnects, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(MainWindow, FailingRunIsReportedAndGivesTheButtonsBack) {
    TempFolder folder;
    MessageRecorder boxes;
    ScriptedMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.run = [](ScriptedMainWindow&) {
        throw std::runtime_error("Falha na listagem da pasta \"NFe\": conexão perdida");
    };

    QTest::mouseClick(window.Button1, Qt::LeftButton);
    // The thrown text reaches the error report unchanged, accents included, and the buttons come
    // back even though the run ended by throwing.
    EXPECT_EQ(
        boxes.texts(BoxKind::ErrorReport),
        QStringList{QString::fromUtf8("Falha na listagem da pasta \"NFe\": conexão perdida")});
    EXPECT_TRUE(window.Button1->isEnabled());
    EXPECT_TRUE(window.Button3->isEnabled());
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, Timer2ClosesTheWindow) {
    TempFolder folder;
    MessageRecorder boxes;
    folder.write(clientLibrary, "client");
    Tfrmdaltraupdate window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    window.Timer2->start();
    // Timer2's interval is 100 ms, so 2000 ms leaves margin. The timer stops itself, and the
    // removed copy shows the full close step ran.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
    EXPECT_FALSE(window.Timer2->isActive());
    EXPECT_FALSE(folder.exists(privateCopy));
}
