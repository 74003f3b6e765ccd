// The FTP client's progress and status events, written into the main window: byte counts, rate
// and elapsed time, the gauge, and the connection state in the status bar.
#include "ftpupdate/ProgressTexts.h"
#include "ui/MainWindow.h"
#include "ui/widgets/PanelStatusBar.h"
#include "util/DateTime.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace {

QString local8(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

// Read from the system on first use and kept for the rest of the run.
const ftpupdate::NumberSeparators& separadores() {
    static const ftpupdate::NumberSeparators separators = ftpupdate::systemNumberSeparators();
    return separators;
}

// The gauge's bar is yellow from the first transfer on.
void pintaAmarelo(QProgressBar* gauge) {
    static const QString amarelo =
        QStringLiteral("QProgressBar::chunk { background-color: yellow; }");
    // Compared first so the style sheet is not set again, and the widget not restyled, on every
    // transfer.
    if (gauge->styleSheet() != amarelo) {
        gauge->setStyleSheet(amarelo);
    }
}

} // namespace

void Tfrmdaltraupdate::ftpupdateWorkBegin() {
    pintaAmarelo(Gauge1);
    ftpupdate::TransferProgress progress;
    // TransferProgress is rebuilt from the window's fields on each event, so its start time and
    // rate are stored back on the window.
    progress.workBegin(util::now());
    STime = progress.STime;
    TransferRate = progress.rate;
}

void Tfrmdaltraupdate::ftpupdateWork(std::int64_t AWorkCount) {
    ftpupdate::TransferProgress progress{STime, TransferRate};
    // Uses the size set by transferSize; the rate is written back for the next event.
    const ftpupdate::WorkTexts texts =
        progress.work(AWorkCount, BytesToTransfer, util::now(), separadores());
    TransferRate = progress.rate;
    lblcontador->setText(local8(texts.lblcontador));
    lblstatus->setText(local8(texts.lblstatus));
    QCoreApplication::processEvents();
    // The gauge moves only when the progress returns a value for it.
    if (texts.gauge) {
        Gauge1->setValue(*texts.gauge);
    }
}

void Tfrmdaltraupdate::ftpupdateWorkEnd(net::WorkMode AWorkMode) {
    lblstatus->setText(local8(ftpupdate::lblstatusEndText(
        AWorkMode == net::WorkMode::Read ? ftpupdate::TransferDirection::Download
                                         : ftpupdate::TransferDirection::Upload)));
    lblcontador->setText(local8(ftpupdate::lblcontadorEndText(BytesToTransfer, separadores())));
}

void Tfrmdaltraupdate::ftpupdateStatus(net::FtpStatus AStatus, const std::string& AStatusText) {
    StatusBar1->setText(local8(ftpupdate::statusText(static_cast<int>(AStatus), AStatusText)));
    if (AStatus == net::FtpStatus::Disconnected) {
        // A disconnect resets the gauge the same way runEnds does.
        Gauge1->setRange(0, 100);
        Gauge1->setValue(0);
        ProgressBar1->setVisible(false);
        Gauge1->setVisible(true);
        pintaAmarelo(Gauge1);
        Gauge1->repaint();
        QCoreApplication::processEvents();
    }
    repaint();
}
