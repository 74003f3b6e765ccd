/*
 * Shows the fixed-size start dialog that must be confirmed before the update window opens, and
 * records the answer in confirmacao. Ticking the box enables the continue button, which sets
 * confirmacao to 1 and closes; the exit button only closes. On the first non-spontaneous show, a
 * saved script-error report in the current folder changes the path. A 100 ms timer then hides the
 * dialog, runs the script-error notice modally and closes without confirming.
 */
#include "ui/ConfirmationWindow.h"

#include "platform/Platform.h"
#include "scripts/FailureReport.h"
#include "ui/ScriptErrorNotice.h"
#include "ui/Texts.h"
#include "ui/WindowPlacement.h"
#include "ui/widgets/Glyphs.h"
#include "ui/widgets/GradientBackground.h"
#include "ui/widgets/RaisedLabel.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

TForm1::TForm1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(ui::texts::form1Titulo));

    auto* background = new ui::GradientBackground(
        {{0.0, QColor(8, 36, 84)}, {0.6, QColor(24, 92, 170)}, {1.0, QColor(12, 52, 110)}}, true,
        this);
    // The gradient fills the whole dialog with zero margins; every other widget is its child and
    // is laid out on it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    lblAviso = new ui::RaisedLabel(QString::fromUtf8(ui::texts::form1Aviso), background);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    QFont big = lblAviso->font();
    big.setPointSize(26);
    big.setBold(true);
    lblAviso->setFont(big);

    CheckBox1 = new QCheckBox(background);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // A plain label, not the box's own text: clicking it does not tick the box.
    lblConfirmacao = new QLabel(QString::fromUtf8(ui::texts::form1Confirmacao), background);
    lblConfirmacao->setObjectName(QStringLiteral("lblConfirmacao"));
    QFont bold = lblConfirmacao->font();
    bold.setPointSize(bold.pointSize() + 2);
    bold.setBold(true);
    lblConfirmacao->setFont(bold);
    QPalette light = lblConfirmacao->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    lblConfirmacao->setPalette(light);

    BitBtn1 = new QPushButton(ui::glyphContinuar(), QString::fromUtf8(ui::texts::form1Continuar),
                              background);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The glyph sits to the right of the text.
    BitBtn1->setLayoutDirection(Qt::RightToLeft);
    // It stays disabled until the box is ticked, so the dialog cannot be confirmed without it.
    BitBtn1->setEnabled(false);
    Button3 = new QPushButton(ui::glyphSair(), QString::fromUtf8(ui::texts::form1Sair), background);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* button : {BitBtn1, Button3}) {
        button->setIconSize(QSize(20, 20));
        button->setMinimumSize(130, 36);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer runs only after FormShow starts it. It repeats, so Timer1Timer stops it on its
    // first tick.
    Timer1->setInterval(100);

    // toggled fires for clicks and for programmatic changes alike, so the continue button follows
    // the box's state either way.
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(30, 26, 30, 22);
    layout->setSpacing(18);
    layout->addWidget(lblAviso, 1);
    auto* confirmation = new QHBoxLayout;
    confirmation->addStretch();
    confirmation->addWidget(CheckBox1);
    confirmation->addWidget(lblConfirmacao);
    confirmation->addStretch();
    layout->addLayout(confirmation);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    layout->addLayout(buttons);

    setFixedSize(600, 360);
}

void TForm1::showEvent(QShowEvent* event) {
    ui::centreOnScreen(this);
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimized. The
    // flag makes FormShow run once, on the first show that exec requests.
    if (!verificado_ && !event->spontaneous()) {
        verificado_ = true;
        FormShow();
    }
}

// Start-up check: a saved script-error report in the start folder (still the current folder)
// turns this window into the script-error notice.
void TForm1::FormShow() {
    const std::vector<std::string> saved =
        platform::listNames(platform::currentFolder(), scripts::kSavedReportMask);
    if (saved.empty()) {
        return;
    }
    // The notice is not run here, because FormShow is still inside showEvent; the timer waits
    // until this dialog's show has finished.
    Timer1->start();
    // The notice is parented to this dialog, so it is destroyed with it even if Timer1Timer never
    // runs.
    avisoErro_ = new TForm2(this);
    avisoErro_->Label1->setText(QString::fromUtf8(ui::texts::form2ScriptSalvoPrefixo) +
                                QString::fromLocal8Bit(saved.front()));
}

void TForm1::CheckBox1Click() {
    BitBtn1->setEnabled(CheckBox1->isChecked());
}

void TForm1::BitBtn1Click() {
    // The value 1 is what executaSequencia tests for; closing any other way leaves confirmacao
    // unchanged.
    confirmacao = 1;
    close();
}

void TForm1::Button3Click() {
    close();
}

// The dialog hides first so the notice appears alone, then it closes without setting confirmacao.
void TForm1::Timer1Timer() {
    Timer1->stop();
    hide();
    if (avisoErro_) {
        avisoErro_->exec();
        delete avisoErro_.data();
    }
    close();
}
