/*
 * Builds the small frameless wait dialog and prepares its two connections before any run. The
 * constructor lays out the panel. It writes the script server's login, address and port into fixed
 * positions of that connection's parameter list, and points each connection at a client library
 * from the candidate folders. Nothing runs until the window is shown: showEvent centres it over
 * the owner and starts Timer1, whose handler stops the timer before calling Timer1Timer.
 */
#include "scripts/uAguarde.h"

#include "discovery/AtualizaCfg.h"
#include "scripts/ClientLibraryCandidates.h"
#include "scripts/DeploymentConstants.h"
#include "scripts/HostTest.h"
#include "scripts/texts.h"
#include "scripts/uAguardeMessages.h"
#include "util/Util.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <optional>

namespace {

// Positions in the script-server parameters that the creation steps replace.
constexpr std::size_t kUserEntry = 1;
constexpr std::size_t kPasswordEntry = 2;
constexpr std::size_t kServerEntry = 3;
// Index 0 is Database and index 4 is DriverID; no creation step replaces them.
constexpr std::size_t kPortEntry = 5;

// The order of entries here must match the positions above.
db::ParamList scriptServerParams() {
    // The server entry is always replaced at creation; the maker's host only fills the place.
    return {"Database=mssistema", "User_Name=",
            "Password=",          std::string("Server=") + ResolutionServiceHost,
            "DriverID=MySQL",     "Port=3306"};
}

db::ParamList localDatabaseParams() {
    return {"Database=",       "DriverID=IB",  "User_Name=root",
            "Password=847305", "SQLDialect=1", "PageSize=4096"};
}

// Each label sits at x 10 with a transparent background so the black panel shows through; callers
// run adjustSize after any font change so the label fits its final text.
QLabel* panelLabel(QWidget* parent, const char* text, const char* colour, int y) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    label->move(10, y);
    return label;
}

} // namespace

Taguarde::Taguarde(QWidget* owner, const std::string& pegaDirDll)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint), Database1(scriptServerParams()),
      IBDatabase1(localDatabaseParams()), pegaDirDll_(pegaDirDll) {
    buildPanel();

    tipo.clear();

    const std::optional<discovery::AtualizaCfg> cfg = discovery::readAtualizaCfg();
    const std::optional<std::string> configured = cfg ? cfg->scriptServer : std::nullopt;

    db::ParamList& params = Database1.params();
    params.set(kUserEntry, "User_Name=" + Unscramble(ScriptServerUser));
    params.set(kPasswordEntry, "Password=" + Unscramble(ScriptServerPassword));
    // The resolution runs even when the address is configured: it keeps the day cache current.
    params.set(kServerEntry, "Server=" + ScriptServerAddress());
    // A configured address also moves the port from 3306 to 5000; otherwise the resolved address
    // is kept with port 3306.
    if (configured) {
        params.set(kServerEntry, "Server=" + *configured);
        params.set(kPortEntry, "Port=5000");
    }

    resize(183, 90);

    ARRUMA_LIB();
    ARRUMA_LIB_MYSQL();
}

Taguarde::~Taguarde() = default;

// Fixed pixel layout inside the 183 by 90 window: a 4-pixel raised bevel along the top, labels at
// y 12 and 36, and a 163-pixel bar at y 62 that leaves 10 pixels on each side.
void Taguarde::buildPanel() {
    setWindowTitle(QStringLiteral("Aviso"));

    auto* panel = new QFrame(this);
    panel->setGeometry(0, 0, 183, 90);
    panel->setStyleSheet(QStringLiteral("background: black;"));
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
    pb1->setRange(1, 100);
    pb1->setValue(1);
    pb1->setTextVisible(false);

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        Timer1Timer();
    });
}

// The :: prefix reaches the free function; without it the call would be this method again.
std::string Taguarde::ExtractWindowsDir() const {
    return ::ExtractWindowsDir();
}

void Taguarde::ARRUMA_LIB() {
    // Clearing first means a failed search leaves an empty path, not an earlier library.
    IBDatabase1.setClientLibrary({});
    const std::string path =
        scripts::findFirebirdClient(scripts::currentClientLibraryFolders(pegaDirDll_));
    if (path.empty()) {
        scripts::showMessage(scripts::texts::kFirebirdClientMissing);
    }
    IBDatabase1.setClientLibrary(path);
}

// Unlike the Firebird library, a MySQL library that is not found shows no message.
void Taguarde::ARRUMA_LIB_MYSQL() {
    Database1.setClientLibrary({});
    Database1.setClientLibrary(
        scripts::findMysqlClient(scripts::currentClientLibraryFolders(pegaDirDll_)));
}

void Taguarde::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing again after being minimised is not a new run.
    if (!event->spontaneous()) {
        // Over the middle of the main window, where the user is looking.
        if (const QWidget* owner = parentWidget()) {
            const QRect area = owner->frameGeometry();
            // For example, an owner centre at (500,400) puts the 183 by 90 window's top-left
            // corner at (409,355).
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
        Timer1->start();
    }
}
