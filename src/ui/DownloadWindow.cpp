#include "ui/DownloadWindow.h"

#include "net/HttpDownload.h"
#include "ui/DownloadWindowTexts.h"
#include "ui/widgets/DownloadPicture.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 132;

} // namespace

Taviso_download::Taviso_download(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("aviso_download"));
    setWindowTitle(QString::fromUtf8(ui::texts::kCaption));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ui::downloadPicture(72));
    Image1->setGeometry(12, 16, 72, 72);

    Label1 = new QLabel(QString::fromUtf8(ui::texts::kLabel1), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSize(13);
    big.setBold(true);
    Label1->setFont(big);
    Label1->adjustSize();
    // As wide as the heading needs, whatever the system's font.
    const int width = std::max(kWidth, 96 + Label1->width() + 16);
    setFixedSize(width, kHeight);
    Label1->setGeometry(96, 14, width - 108, 28);

    Label2 = new QLabel(QString::fromUtf8(ui::texts::kLabel2), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QPalette red = Label2->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label2->setPalette(red);
    Label2->setGeometry(96, 48, width - 108, 20);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(96, 84, width - 108, 20);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &Taviso_download::Timer1Timer);
}

Taviso_download::~Taviso_download() = default;

void Taviso_download::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing again after being minimised is not a new download.
    if (event->spontaneous())
        return;
    // Centred on the main window: the top of the owner chain.
    if (QWidget* main = parentWidget()) {
        while (main->parentWidget())
            main = main->parentWidget();
        move(main->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    contadorWork_ = 0;
    baixou = false;
    Timer1->start();
}

void Taviso_download::closeEvent(QCloseEvent* event) {
    // A running transfer is cancelled; the window closes as soon as the transfer has stopped.
    if (transferindo_) {
        cancelado_ = true;
        event->ignore();
        return;
    }
    // Closed before the tick: no transfer starts later.
    Timer1->stop();
    QDialog::closeEvent(event);
}

void Taviso_download::reject() {
    if (transferindo_) {
        cancelado_ = true;
        return;
    }
    Timer1->stop();
    QDialog::reject();
}

void Taviso_download::Timer1Timer() {
    Timer1->stop();
    transferindo_ = true;
    cancelado_ = false;
    // Fully drawn before the transfer blocks.
    repaint();
    QCoreApplication::processEvents();
    if (!url.empty()) {
        net::HttpDownload http;
        http.NoDataTimeoutSeconds = NoDataTimeoutSeconds;
        if (LowSpeedBytesPerSecond >= 0)
            http.LowSpeedBytesPerSecond = LowSpeedBytesPerSecond;
        if (LowSpeedSeconds >= 0)
            http.LowSpeedSeconds = LowSpeedSeconds;
        http.events.workBegin = [this](std::int64_t total) { IdHTTP1WorkBegin(total); };
        http.events.work = [this](std::int64_t bytes) { IdHTTP1Work(bytes); };
        http.events.idle = [] { QCoreApplication::processEvents(); };
        http.events.cancelled = [this] { return cancelado_; };
        try {
            http.Get(url, arq);
            baixou = true;
        } catch (...) {
            // No error is reported here: the caller reads baixou.
        }
    }
    transferindo_ = false;
    close();
}

void Taviso_download::IdHTTP1WorkBegin(std::int64_t total) {
    // Beyond what the bar can count, or no size at all: a moving busy bar instead of a share.
    proporcional_ = total > 0 && total <= INT_MAX;
    if (proporcional_)
        ProgressBar1->setRange(0, static_cast<int>(total));
    else
        ProgressBar1->setRange(0, 0);
}

void Taviso_download::IdHTTP1Work(std::int64_t bytes) {
    if (proporcional_)
        ProgressBar1->setValue(
            static_cast<int>(std::min<std::int64_t>(bytes, ProgressBar1->maximum())));
    repaint();
    ++contadorWork_;
    if (contadorWork_ % 20 == 0)
        QCoreApplication::processEvents();
}
