/*
 * Builds the script-error notice: a fixed-size dialog on a dark red gradient, with a large raised
 * warning label, a bold label for the caller's text and one centred button that closes it. Its
 * size is worked out each time it is shown, from the labels' current size hints, and the dialog is
 * then centred on the screen.
 */
#include "ui/ScriptErrorNotice.h"

#include "ui/Texts.h"
#include "ui/WindowPlacement.h"
#include "ui/widgets/Glyphs.h"
#include "ui/widgets/GradientBackground.h"
#include "ui/widgets/RaisedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int noticeMinimumWidth = 480;
// Used both by the layout's margins and by the width sum in showEvent, so the two must agree.
constexpr int sideMargin = 28;

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QString::fromUtf8(ui::texts::form2Titulo));

    auto* background = new ui::GradientBackground(
        {{0.0, QColor(70, 8, 10)}, {0.55, QColor(150, 22, 24)}, {1.0, QColor(96, 12, 14)}}, true,
        this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    lblAviso = new ui::RaisedLabel(QString::fromUtf8(ui::texts::form2Aviso), background);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    QFont big = lblAviso->font();
    big.setPointSize(20);
    big.setBold(true);
    lblAviso->setFont(big);
    // The three colours go, in order, to RaisedLabel's setColours.
    lblAviso->setColours(QColor(255, 255, 255), QColor(255, 190, 190, 200), QColor(30, 0, 0, 220));

    Label1 = new QLabel(QString::fromUtf8(ui::texts::form2ScriptSalvo), background);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    QPalette light = Label1->palette();
    light.setColor(QPalette::WindowText, QColor(255, 236, 200));
    Label1->setPalette(light);

    Button3 =
        new QPushButton(ui::glyphConfirmar(), QString::fromUtf8(ui::texts::form2Cont), background);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setIconSize(QSize(20, 20));
    Button3->setMinimumSize(110, 34);
    Button3->setDefault(true);
    // The button closes the dialog, which ends the exec started by scriptErrorNotice.
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);

    auto* layout = new QVBoxLayout(background);
    // The 22 and 18 margins and the 16 spacing reappear in showEvent's height sum.
    layout->setContentsMargins(sideMargin, 22, sideMargin, 18);
    layout->setSpacing(16);
    layout->addWidget(lblAviso);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void TForm2::showEvent(QShowEvent* event) {
    // Fixed size, wide enough for the label as it was set for this showing (it may hold a path).
    const int width = std::max(noticeMinimumWidth, Label1->sizeHint().width() + 2 * sideMargin + 8);
    // The raised label's height is taken for the inner width, so the warning wraps the way it will
    // be laid out.
    const int height = 22 + lblAviso->heightForWidth(width - 2 * sideMargin) + 16 +
                       Label1->sizeHint().height() + 16 + Button3->sizeHint().height() + 18;
    // The notice is never shorter than 230 pixels.
    setFixedSize(width, std::max(height, 230));
    ui::centreOnScreen(this);
    QDialog::showEvent(event);
}

void TForm2::Button3Click() {
    close();
}
