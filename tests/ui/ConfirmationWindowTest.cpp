// The confirmation window and the script-error notice on their own.
#include "TempFolder.h"

#include "ui/ConfirmationWindow.h"
#include "ui/ScriptErrorNotice.h"
#include "ui/widgets/RaisedLabel.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(ConfirmationWindow, ShowsItsTextsAndWaitsWithoutSavedReport) {
    TempFolder folder;
    // A report in another folder than the start folder is not seen.
    folder.write("outra/SCRIPT_ERRO_X.TXT", "x");
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Atualização"));
    EXPECT_EQ(form.lblAviso->text(),
              QString::fromUtf8("FECHE TODOS OS APLICATIVOS ANTES DE FAZER A ATUALIZAÇÃO"));
    EXPECT_EQ(form.lblConfirmacao->text(), QString::fromUtf8("Todos Aplicativos foram fechados"));
    EXPECT_TRUE(form.CheckBox1->text().isEmpty());
    EXPECT_EQ(form.BitBtn1->text(), QString::fromUtf8("&Continuar  "));
    EXPECT_EQ(form.Button3->text(), QString::fromUtf8("&Sair"));
    EXPECT_EQ(form.Timer1->interval(), 100);

    // Waiting 250 ms gives the 100 ms timer room for two ticks. By then it has stopped, the window
    // is still up, no error notice was made as its child, and nothing was confirmed.
    QTest::qWait(250);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.findChild<TForm2*>(), nullptr);
    EXPECT_EQ(form.confirmacao, 0);
}

TEST(ConfirmationWindow, ContinueButtonFollowsTheCheckBox) {
    TempFolder folder;
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The button starts disabled while the box is clear.
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    // The label beside the box is not the box's text: clicking it changes nothing.
    QTest::mouseClick(form.lblConfirmacao, Qt::LeftButton);
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.BitBtn1->isEnabled());

    // Three clicks in a row toggle the box on, off and on again, and each time Continue's enabled
    // state matches the tick.
    for (const bool ticked : {true, false, true}) {
        QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
        EXPECT_EQ(form.CheckBox1->isChecked(), ticked);
        EXPECT_EQ(form.BitBtn1->isEnabled(), ticked);
    }
}

TEST(ConfirmationWindow, OnlyContinueConfirms) {
    struct Case {
        const char* action;
        std::function<void(TForm1&)> perform;
        int flag;
    };
    // Continue needs the box ticked first, because the button stays disabled until then. It alone
    // sets confirmacao to 1; Sair and the close box hide the window and leave 0.
    const Case cases[] = {
        {"Continuar",
         [](TForm1& form) {
             QTest::mouseClick(form.CheckBox1, Qt::LeftButton);
             QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
         },
         1},
        {"Sair", [](TForm1& form) { QTest::mouseClick(form.Button3, Qt::LeftButton); }, 0},
        {"close box", [](TForm1& form) { form.close(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // A new folder and window for each case keep one case's flag from showing up in the next.
        TempFolder folder;
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        c.perform(form);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.confirmacao, c.flag);
    }
}

TEST(ScriptErrorNotice, ShowsItsTextsAndClosesOnItsButton) {
    TForm2 notice;
    EXPECT_EQ(notice.windowTitle(), QString::fromUtf8("Erro"));
    EXPECT_EQ(notice.lblAviso->text(), QString::fromUtf8("ERRO DE SCRIPT AVISAR QUORVEL SISTEMAS"));
    EXPECT_EQ(notice.Label1->text(), QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO:"));
    EXPECT_EQ(notice.Button3->text(), QString::fromUtf8("&Cont.."));

    // A long full path still fits on the fixed-size notice.
    const QString longName = QString::fromUtf8("SCRIPT EM EXECUÇÃO SALVO: ") +
                             QString("/srv/sistema/fiscal/") + QString(60, 'x') + ".TXT";
    notice.Label1->setText(longName);
    notice.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
    // Being at least as wide as its size hint means the label shows the whole path rather than
    // cutting it off.
    EXPECT_GE(notice.Label1->width(), notice.Label1->sizeHint().width());

    // The button hides the notice.
    QTest::mouseClick(notice.Button3, Qt::LeftButton);
    EXPECT_FALSE(notice.isVisible());
}
