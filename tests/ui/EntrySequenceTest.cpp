// The entry sequence: main window first, then the confirmation window, and the main loop only
// after confirmation.
#include "MessageRecorder.h"
#include "ModalDriver.h"
#include "SpyMainWindow.h"
#include "TempFolder.h"

#include "platform/LibraryNames.h"
#include "ui/ConfirmationWindow.h"
#include "ui/EntrySequence.h"
#include "ui/ScriptErrorNotice.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Both names come from platform constants. The private copy is the file the creation step makes
// and the main window's close step removes, so whether it exists tells which steps ran.
const QString clientLibrary = QString::fromLatin1(platform::kMysqlClientFile);
const QString privateCopy = QString::fromLatin1(platform::kMysqlPrivateCopyFile);

// A start folder whose Sys_info.INI has no DLL line, so the library copy lands beside it.
void prepareLibrary(const TempFolder& folder) {
    // Only three lines, so no fourth line names a DLL folder.
    folder.write("Sys_info.INI", "ALIAS         VEZUZORUDO\r\nx\r\ny\r\n");
    folder.write(clientLibrary, "client library");
}

// The sequence gets a factory, not a window, so the main window only exists if the sequence builds
// it, and that SpyMainWindow records its sightings into `seen`. The return value is the sequence's
// exit code, which every test expects to be 0.
int runSequence(MainWindowSightings& seen) {
    return ui::executaSequencia([&seen]() { return new SpyMainWindow(seen); });
}

} // namespace

TEST(EntrySequence, SavedReportShowsTheNoticeAndEnds) {
    struct Case {
        const char* label;
        std::function<void(const TempFolder&)> prepare;
        QString expectedName;
    };
    // In the first case, B is moved two minutes into the future. That way neither case-sensitive
    // name order (where 'S' sorts before 's', picking B) nor newest-first would pick the expected
    // a.
    const Case cases[] = {
        {"first of two files in any letter case",
         [](const TempFolder& folder) {
             folder.write("script_erro_a.txt", "older");
             folder.write("SCRIPT_ERRO_B.TXT", "newer");
             QFile newer(folder.file("SCRIPT_ERRO_B.TXT"));
             newer.open(QIODevice::ReadWrite);
             // The file is opened first because setFileTime works through an open handle.
             newer.setFileTime(QDateTime::currentDateTime().addSecs(120),
                               QFileDevice::FileModificationTime);
         },
         "script_erro_a.txt"},
        {"a folder counts", [](const TempFolder& folder) { folder.makeFolder("SCRIPT_ERRO_OLD"); },
         "SCRIPT_ERRO_OLD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        MessageRecorder boxes;
        c.prepare(folder);
        // This listing is taken before the run so the final check can show the notice path neither
        // removes nor renames any report.
        const QStringList before =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        MainWindowSightings seen;
        QString noticeText;
        bool confirmationHidden = false;
        // Everything is read before Button3 is clicked, while the notice is still the active modal
        // window.
        ModalDriver driver;
        driver.then([] { return activeModal<TForm2>() != nullptr; },
                    [&] {
                        TForm2* notice = activeModal<TForm2>();
                        noticeText = notice->Label1->text();
                        // If the notice's parent is not a TForm1, owner is null and
                        // confirmationHidden stays false, failing the check.
                        auto* owner = qobject_cast<TForm1*>(notice->parentWidget());
                        confirmationHidden = owner && !owner->isVisible();
                        QTest::mouseClick(notice->Button3, Qt::LeftButton);
                    });
        // This call only returns once the modal windows are answered. The driver's timers fire
        // inside their nested event loops.
        const int code = runSequence(seen);

        EXPECT_FALSE(driver.timedOut());
        EXPECT_TRUE(driver.finished());
        EXPECT_EQ(code, 0);
        EXPECT_EQ(noticeText, QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: ") + c.expectedName);
        EXPECT_TRUE(confirmationHidden);
        // The report path ends the sequence before any main window is shown.
        EXPECT_FALSE(seen.everShown);
        EXPECT_TRUE(boxes.shown.empty());
        // The reports stay for the next start.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
}

TEST(EntrySequence, LeavingWithoutConfirmationSkipsTheCloseStep) {
    struct Case {
        const char* action;
        std::function<void(TForm1*)> leave;
    };
    const Case cases[] = {
        {"Sair", [](TForm1* form) { QTest::mouseClick(form->Button3, Qt::LeftButton); }},
        {"close box", [](TForm1* form) { form->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        TempFolder folder;
        MessageRecorder boxes;
        prepareLibrary(folder);

        MainWindowSightings seen;
        bool waitedForUser = false;
        ModalDriver driver;
        driver.then([] { return activeModal<TForm1>() != nullptr; },
                    [&] {
                        TForm1* form = activeModal<TForm1>();
                        // The creation step has already run when the confirmation is asked.
                        waitedForUser = folder.exists(privateCopy) && !form->BitBtn1->isEnabled();
                        // Leaving here, with BitBtn1 never enabled, must end the sequence with
                        // code 0 and no main window.
                        c.leave(form);
                    });
        const int code = runSequence(seen);

        EXPECT_FALSE(driver.timedOut());
        EXPECT_TRUE(driver.finished());
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(waitedForUser);
        EXPECT_FALSE(seen.everShown);
        EXPECT_EQ(seen.discoveries, 0);
        // The copy survives because the close step belongs to the main window, which never opened.
        EXPECT_TRUE(folder.exists(privateCopy));
    }
}

TEST(EntrySequence, ConfirmationShowsTheMainWindowUntilItCloses) {
    TempFolder folder;
    MessageRecorder boxes;
    prepareLibrary(folder);

    MainWindowSightings seen;
    bool confirmationGone = false;
    int discoveriesWhenShown = -1;
    ModalDriver driver;
    driver.then([] { return activeModal<TForm1>() != nullptr; },
                [] {
                    TForm1* form = activeModal<TForm1>();
                    // BitBtn1 starts disabled, so CheckBox1 is ticked first.
                    QTest::mouseClick(form->CheckBox1, Qt::LeftButton);
                    QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
                });
    // The global is tested for null before isVisible because it is empty until the sequence
    // creates the main window.
    driver.then([] { return frmdaltraupdate && frmdaltraupdate->isVisible(); },
                [&] {
                    confirmationGone = true;
                    // Every top-level widget is scanned, hidden ones included, so a confirmation
                    // window that is merely hidden still counts as not gone.
                    for (QWidget* window : QApplication::topLevelWidgets()) {
                        if (qobject_cast<TForm1*>(window)) {
                            confirmationGone = false;
                        }
                    }
                    // Taken while the main window is up, this pins discoveries to exactly 1 at
                    // that moment.
                    discoveriesWhenShown = seen.discoveries;
                    QTest::mouseClick(frmdaltraupdate->Button3, Qt::LeftButton);
                });
    const int code = runSequence(seen);

    EXPECT_FALSE(driver.timedOut());
    EXPECT_TRUE(driver.finished());
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(confirmationGone);
    EXPECT_EQ(discoveriesWhenShown, 1);
    // The main window's close step ran this time.
    EXPECT_FALSE(folder.exists(privateCopy));
    // Once the sequence returns, the global no longer points at a window.
    EXPECT_TRUE(frmdaltraupdate.isNull());
}
