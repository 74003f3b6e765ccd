/*
 * Builds the main update window, hooks the FTP client's events to its progress handlers, and keeps
 * the run and the window's closing from getting in each other's way. Construction builds the
 * controls and wires the events first, then runs the creation step, which makes the MySQL client's
 * private copy and records the start folder and launcher path. The first show the program itself
 * causes runs installation discovery. "Atualizar agora" runs the update with both buttons off. The
 * close step refuses while "Sair" is off, and otherwise removes the private copy. emNovaTentativa
 * and fechamentoPedido carry a close request from the close step, through the client's cancel
 * poll, to the end of the run.
 */
#include "ui/MainWindow.h"

#include "clientlibs/MysqlPrivateCopy.h"
#include "discovery/SysInfoFile.h"
#include "platform/Platform.h"
#include "scripts/ScriptConnections.h"
#include "ui/MessageBoxes.h"
#include "ui/Texts.h"
#include "ui/WindowPlacement.h"
#include "ui/widgets/Glyphs.h"
#include "ui/widgets/GradientBackground.h"
#include "ui/widgets/ImageList.h"
#include "ui/widgets/PanelStatusBar.h"
#include "update/LauncherFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include <exception>

// The entry sequence sets this to the window it creates; QPointer turns null once that window is
// destroyed.
QPointer<Tfrmdaltraupdate> frmdaltraupdate;
QPointer<QWidget> aguarde;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Bold dark-blue heading for one of the body's lists; the name becomes the label's object name.
QLabel* sectionTitle(const char* name, const char* caption, QWidget* parent) {
    auto* label = new QLabel(text(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(14, 52, 110));
    label->setPalette(palette);
    return label;
}

// Flat, headerless, read-only single-column list whose icons are drawn at 16x16.
QTreeWidget* fileTree(const char* name, QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setRootIsDecorated(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setIconSize(QSize(16, 16));
    return tree;
}

// Starts with principalVazio until other code writes to it.
QLabel* infoLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(text(ui::texts::principalVazio), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// Hidden text buffer outside any layout: it holds text without taking room on screen.
QPlainTextEdit* hiddenBuffer(const char* name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setVisible(false);
    return memo;
}

} // namespace

Tfrmdaltraupdate::~Tfrmdaltraupdate() {
    // A connection still open sends its last status events while closing; the controls they
    // would write to are going away with the window.
    ftpupdate.events = {};
    ftpupdate.Disconnect();
}

// With CustomizeWindowHint only the listed hints apply: title, system menu and close box, with no
// minimise or maximise button. The fixed-size hint matches setFixedSize in montaJanela.
Tfrmdaltraupdate::Tfrmdaltraupdate(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    // montaJanela must come first: the control members are raw pointers with no initial value, and
    // ftpupdate has no event handlers until it runs.
    montaJanela();
    FormCreate();
}

void Tfrmdaltraupdate::montaJanela() {
    setObjectName(QStringLiteral("frmdaltraupdate"));
    setWindowTitle(text(ui::texts::principalTitulo));

    // White header with the product name and the program icon at the right.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, QColor(14, 52, 110));
    Panel1->setPalette(white);
    Panel1->setFrameShape(QFrame::NoFrame);
    Label1 = new QLabel(text(ui::texts::principalProduto), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont product = Label1->font();
    product.setPointSize(16);
    product.setBold(true);
    Label1->setFont(product);
    Label2 = new QLabel(text(ui::texts::principalSubtitulo), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QPalette grey = Label2->palette();
    grey.setColor(QPalette::WindowText, QColor(90, 100, 115));
    Label2->setPalette(grey);
    imgPrograma = new QLabel(Panel1);
    imgPrograma->setObjectName(QStringLiteral("imgPrograma"));
    imgPrograma->setPixmap(ui::programIcon(48));
    auto* header = new QHBoxLayout(Panel1);
    header->setContentsMargins(16, 8, 16, 8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Label1);
    titles->addWidget(Label2);
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(imgPrograma);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    // Body drawn on its background picture.
    Image2 = new ui::GradientBackground(
        {{0.0, QColor(236, 242, 250)}, {0.5, QColor(214, 227, 242)}, {1.0, QColor(190, 208, 230)}},
        false, this);
    Image2->setObjectName(QStringLiteral("Image2"));

    Label6 = sectionTitle("Label6", ui::texts::principalRaiz, Image2);
    TreeView1 = fileTree("TreeView1", Image2);
    Label4 = sectionTitle("Label4", ui::texts::principalDlls, Image2);
    TreeView2 = fileTree("TreeView2", Image2);
    Label5 = sectionTitle("Label5", ui::texts::principalNfe, Image2);
    TreeView3 = fileTree("TreeView3", Image2);
    Label11 = sectionTitle("Label11", ui::texts::principalBaseDados, Image2);
    CheckListBox1 = new QListWidget(Image2);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));

    // Gauge1 is the visible bar, 0 to 100 with its percentage text centred; ProgressBar1 is built
    // but stays hidden.
    Gauge1 = new QProgressBar(Image2);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setAlignment(Qt::AlignCenter);
    Gauge1->setTextVisible(true);
    Gauge1->setMinimumHeight(22);
    ProgressBar1 = new QProgressBar(Image2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    lblstatus = infoLabel("lblstatus", Image2);
    QFont statusFont = lblstatus->font();
    statusFont.setBold(true);
    lblstatus->setFont(statusFont);
    lblcontador = infoLabel("lblcontador", Image2);
    Label3 = infoLabel("Label3", Image2);

    Button1 = new QPushButton(ui::glyphAtualizar(), text(ui::texts::principalAtualizar), Image2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(ui::glyphSair(), text(ui::texts::principalSair), Image2);
    Button3->setObjectName(QStringLiteral("Button3"));
    for (QPushButton* button : {Button1, Button3}) {
        button->setIconSize(QSize(20, 20));
        button->setMinimumSize(150, 36);
        // Enter clicks the focused button, as in any dialog of the system.
        button->setAutoDefault(true);
    }

    // Two columns weighted 3:2. The root list spans both columns. The DLL and NFe lists stack in
    // column 0, while the database list takes rows 3 to 5 of column 1. Rows 7 to 12 hold the
    // gauge, the three status lines and the buttons across both columns.
    auto* body = new QGridLayout(Image2);
    body->setContentsMargins(14, 10, 14, 12);
    body->setHorizontalSpacing(12);
    body->setVerticalSpacing(4);
    body->setColumnStretch(0, 3);
    body->setColumnStretch(1, 2);
    body->addWidget(Label6, 0, 0, 1, 2);
    body->addWidget(TreeView1, 1, 0, 1, 2);
    body->addWidget(Label4, 2, 0);
    body->addWidget(Label11, 2, 1);
    body->addWidget(TreeView2, 3, 0);
    body->addWidget(Label5, 4, 0);
    body->addWidget(TreeView3, 5, 0);
    body->addWidget(CheckListBox1, 3, 1, 3, 1);
    // Spare height goes 4:3:3 to the three list rows, which are never shorter than 96, 80 and 80
    // pixels.
    body->setRowStretch(1, 4);
    body->setRowStretch(3, 3);
    body->setRowStretch(5, 3);
    body->setRowMinimumHeight(1, 96);
    body->setRowMinimumHeight(3, 80);
    body->setRowMinimumHeight(5, 80);
    // Empty 6-pixel rows (6 and 11) set off the list area and the buttons.
    body->addItem(new QSpacerItem(0, 6), 6, 0);
    body->addWidget(Gauge1, 7, 0, 1, 2);
    body->addWidget(lblstatus, 8, 0, 1, 2);
    body->addWidget(lblcontador, 9, 0, 1, 2);
    body->addWidget(Label3, 10, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    body->addItem(new QSpacerItem(0, 6), 11, 0);
    body->addLayout(buttons, 12, 0, 1, 2);

    StatusBar1 = new ui::PanelStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setText(text(ui::texts::principalStatusInicial));

    // Stack with no margins or spacing: header, rule, body, status bar. Only the body (stretch 1)
    // takes spare height.
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(Panel1);
    window->addWidget(rule);
    window->addWidget(Image2, 1);
    window->addWidget(StatusBar1);

    // Not added to any layout and hidden, so their geometry never matters.
    Memo1 = hiddenBuffer("Memo1", this);
    Memo2 = hiddenBuffer("Memo2", this);
    Memo3 = hiddenBuffer("Memo3", this);
    Memo4 = hiddenBuffer("Memo4", this);

    ImageList1 = ui::createStateImages(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));

    // Repeats every 100 ms once started; Timer2Timer stops it first, so each start gives one
    // close.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);

    connect(Button1, &QPushButton::clicked, this, &Tfrmdaltraupdate::batualizarClick);
    connect(Button3, &QPushButton::clicked, this, &Tfrmdaltraupdate::Button3Click);
    connect(Timer2, &QTimer::timeout, this, &Tfrmdaltraupdate::Timer2Timer);

    // The client calls these while its own calls are running. Each handler captures this, which is
    // why the destructor empties events before disconnecting.
    ftpupdate.events.status = [this](net::FtpStatus status, const std::string& statusText) {
        ftpupdateStatus(status, statusText);
    };
    ftpupdate.events.workBegin = [this] { ftpupdateWorkBegin(); };
    ftpupdate.events.work = [this](std::int64_t bytes) { ftpupdateWork(bytes); };
    ftpupdate.events.workEnd = [this](net::WorkMode mode) { ftpupdateWorkEnd(mode); };
    // Lets the window paint while a transfer waits for the network.
    ftpupdate.events.idle = [] { QCoreApplication::processEvents(); };
    // The client polls this to abort. It turns true when the window is closed during a retry.
    ftpupdate.events.cancelled = [this] { return fechamentoPedido; };

    // Fixed 780x640, so the layout's stretches only share out this size.
    setFixedSize(780, 640);
}

// Creation step: the private copy of the MySQL client library (loaded in preference to the
// shared one), the start folder and the company launcher.
void Tfrmdaltraupdate::FormCreate() {
    // A failure is shown, not passed on, so the window is still built and the start folder still
    // recorded.
    try {
        clientlibs::makeMysqlPrivateCopy();
    } catch (const std::exception& error) {
        // Sys_info.INI is there but unreadable: say so, and still note the start folder.
        ui::showErrorReport(ui::errorText(error.what()));
    }

    // path_inicio has no trailing separator, so for folder F the launcher path is F + separator +
    // kLauncherFile.
    path_inicio = platform::currentFolder();
    // Either launcher file counts, but the stored path always names kLauncherFile, even when only
    // kLauncherOldFile exists.
    if (platform::exists(update::kLauncherFile) || platform::exists(update::kLauncherOldFile)) {
        arq_tarvempr = path_inicio + platform::separator() + update::kLauncherFile;
    } else {
        // Empty means no launcher in the start folder.
        arq_tarvempr.clear();
    }
}

bool Tfrmdaltraupdate::ftpConectado() const {
    return ftpupdate.Connected();
}

void Tfrmdaltraupdate::ftpDesconecta() {
    ftpupdate.Disconnect();
}

// Centred on every show, restores from minimised included. Discovery runs only on the first show
// the program causes, not on a spontaneous one.
void Tfrmdaltraupdate::showEvent(QShowEvent* event) {
    ui::centreOnScreen(this);
    QWidget::showEvent(event);
    // The flag is set before the call, so a show arriving while discovery runs does not start it a
    // second time.
    if (!descobertaFeita_ && !event->spontaneous()) {
        descobertaFeita_ = true;
        descobreInstalacao();
    }
}

void Tfrmdaltraupdate::batualizarClick() {
    // An open connection means a run is already going; no second run starts.
    if (ftpConectado()) {
        ui::showMessage(text(ui::texts::conectadoFtp));
        return;
    }
    // Button3 copies Button1's state, so both are off during the run, and closeEvent refuses while
    // "Sair" is off.
    Button1->setEnabled(false);
    Button3->setEnabled(Button1->isEnabled());

    // The buttons come back whatever the run does: the window refuses to close while "Sair" is
    // disabled, so a run that fails must not leave them off.
    QString failure;
    bool failed = false;
    // Only std::exception is caught. Its report waits until both buttons are enabled again.
    try {
        ATUALIZA_ARQUIVOS();
    } catch (const std::exception& error) {
        failed = true;
        failure = ui::errorText(error.what());
    }

    Button1->setEnabled(true);
    Button3->setEnabled(Button1->isEnabled());
    if (failed) {
        ui::showErrorReport(failure);
    }
    // A close asked for during a retry was refused at the time. It is carried out now that the run
    // is over and "Sair" is on again, so closeEvent accepts it.
    if (fechamentoPedido) {
        fechamentoPedido = false;
        close();
    }
}

void Tfrmdaltraupdate::Button3Click() {
    // "Sair" is only clickable when enabled, so the close that follows is accepted by closeEvent.
    if (ftpConectado()) {
        ftpDesconecta();
    }
    close();
}

void Tfrmdaltraupdate::Timer2Timer() {
    Timer2->stop();
    close();
}

void Tfrmdaltraupdate::closeEvent(QCloseEvent* event) {
    // "Sair" off means a run is in progress.
    if (!Button3->isEnabled()) {
        // While a cut file is tried again the request is taken: the run ends, then the window
        // closes.
        if (emNovaTentativa) {
            // Also read by the client's cancel poll, which makes the run end. batualizarClick then
            // closes the window.
            fechamentoPedido = true;
        }
        event->ignore();
        return;
    }
    // If the script window was never created or is already gone, data() is null and the delete
    // does nothing.
    delete aguarde.data();
    // The connections go with the panel that showed them.
    conexoesScripts_.reset();

    // The folder that is current now (the installation root after discovery) names the copy.
    try {
        // Runs after the connections are reset. Its failure is only reported, and the close is
        // still accepted.
        clientlibs::removeMysqlPrivateCopy();
    } catch (const std::exception& error) {
        // Unreadable Sys_info.INI: report it, but never keep the user from leaving.
        ui::showErrorReport(ui::errorText(error.what()));
    }
    event->accept();
}
