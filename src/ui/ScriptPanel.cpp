/*
 * Builds and starts the frameless "Aguarde..." wait panel: a black frame with a bevelled top
 * strip, a bold heading, a grey subtitle and a progress bar. Each non-spontaneous showing centres
 * the panel over its owner and starts Timer1. When the timer fires it stops itself and calls
 * Timer1Timer, so the script run starts once per showing, after the event loop has had a turn to
 * paint the panel.
 */
#include "ui/ScriptPanel.h"

#include "scripts/ScriptConnections.h"
#include "scripts/ScriptTexts.h"
#include "ui/MessageBoxes.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <stdexcept>

namespace {

// The transparent background lets the panel's black show through; `y` is relative to `parent`, and
// the caller sizes the label with adjustSize once its font is set.
QLabel* panelLabel(QWidget* parent, const char* text, const char* colour, int y) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    label->move(10, y);
    return label;
}

} // namespace

// Qt::Dialog with an owner makes this a separate top-level window kept with the owner; the 183 x
// 90 size matches the frame built in buildPanel.
Taguarde::Taguarde(QWidget* owner, scripts::ScriptConnections& connections)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint), connections_(connections) {
    buildPanel();
    resize(183, 90);
}

Taguarde::~Taguarde() = default;

void Taguarde::buildPanel() {
    setWindowTitle(QStringLiteral("Aviso"));

    auto* panel = new QFrame(this);
    panel->setGeometry(0, 0, 183, 90);
    panel->setStyleSheet(QStringLiteral("background: black;"));
    // A 4-pixel raised strip across the top edge of the black panel.
    auto* bevel = new QFrame(panel);
    bevel->setGeometry(0, 0, 183, 4);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevel->setLineWidth(1);
    bevel->setStyleSheet(QStringLiteral("background: #404040;"));

    AGUARDE = panelLabel(panel, "Aguarde...", "#f0f0f0", 12);
    QFont bold = AGUARDE->font();
    bold.setBold(true);
    AGUARDE->setFont(bold);
    AGUARDE->adjustSize();

    Label1 = panelLabel(panel, "Verificando Scripts", "silver", 36);
    Label1->adjustSize();

    pb1 = new QProgressBar(panel);
    pb1->setGeometry(10, 62, 163, 16);
    // The range starts at 1, so the starting value of 1 shows an empty bar.
    pb1->setRange(1, 100);
    pb1->setValue(1);
    pb1->setTextVisible(false);

    // Parented to the panel, so it is deleted with it; the 100 ms delay leaves the freshly shown
    // panel time to paint before the blocking run.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    // Stopping first means the run happens once per start; without it the timer would fire again
    // every 100 ms, including while the run pumps events.
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        Timer1Timer();
    });
}

void Taguarde::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing again after being minimised is not a new run.
    if (!event->spontaneous()) {
        // Over the middle of the main window, where the user is looking.
        if (const QWidget* owner = parentWidget()) {
            // Example: an owner frame at (100, 100) sized 800 x 600 has centre (499, 399); minus
            // (91, 45) puts the panel's top-left at (408, 354).
            const QRect area = owner->frameGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
        // Only started here, so a spontaneous re-show, such as a restore after minimising, never
        // starts a second run.
        Timer1->start();
    }
}
