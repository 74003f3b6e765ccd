#include "WindowDriver.h"

#include "ui/ConfirmationWindow.h"
#include "ui/MainWindow.h"
#include "ui/ScriptErrorNotice.h"
#include "ui/ScriptPanel.h"
#include "ui/widgets/PanelStatusBar.h"
#include "update/DiscoveryStatusText.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>

namespace demo {

namespace {

// How long a window is on screen before the driver reacts, as a person would.
constexpr qint64 reactionMs = 400;
// A main window that shows neither the ready prompt nor a message for this long is blocked.
constexpr qint64 blockedMs = 5000;

constexpr qint64 pollMs = 25;

// State image of a node being fetched (amber).
constexpr int imageFetching = 3;

bool treeFetching(const QTreeWidget* tree) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->data(0, Qt::UserRole).toInt() == imageFetching) {
            return true;
        }
    }
    return false;
}

QString className(const QWidget* window) {
    return QString::fromLatin1(window->metaObject()->className());
}

} // namespace

WindowDriver::WindowDriver(EventLog& log, QString picturesFolder, int timeoutSeconds)
    : log_(log), pictures_(std::move(picturesFolder)) {
    QDir().mkpath(pictures_);
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &WindowDriver::poll);
    poll_.start();
    qApp->installEventFilter(this);
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, &WindowDriver::giveUp);
    watchdog_.start(timeoutSeconds * 1000);
}

qint64 WindowDriver::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

qint64 WindowDriver::shownFor(QWidget* window) const {
    return now() - firstSeen_.value(window, now());
}

void WindowDriver::later(std::function<void()> act) {
    QTimer::singleShot(0, this, std::move(act));
}

void WindowDriver::picture(QWidget* window, const QString& name) {
    const QString file = QDir(pictures_).filePath(
        QStringLiteral("%1-%2.png").arg(++pictureCount_, 2, 10, QLatin1Char('0')).arg(name));
    if (screenPicture(window).save(file)) {
        log_.write(QStringLiteral("picture"), {file});
    }
}

namespace {

constexpr int titleHeight = 26;

// The window as the user sees it: the offscreen platform draws no window frames, so a plain one
// with the window's caption and close box is drawn around its contents.
QImage framed(QWidget* window) {
    const QPixmap contents = window->grab();
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        return contents.toImage();
    }
    QImage image(contents.width() + 2, contents.height() + titleHeight + 1, QImage::Format_RGB32);
    image.fill(QColor(0x3b, 0x4a, 0x5e));
    QPainter painter(&image);
    QFont font = window->font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, image.width() - 44, titleHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    painter.drawText(QRect(image.width() - 30, 0, 26, titleHeight), Qt::AlignCenter,
                     QStringLiteral("\u2715"));
    painter.drawPixmap(1, titleHeight, contents);
    return image;
}

// Where the framed picture of `window` stands on the screen.
QRect framedArea(QWidget* window, const QImage& image) {
    const QPoint offset =
        window->windowFlags().testFlag(Qt::FramelessWindowHint) ? QPoint() : QPoint(1, titleHeight);
    return QRect(window->geometry().topLeft() - offset, image.size());
}

} // namespace

// A window that comes up while the main window is on screen is pictured over it, where it stands,
// as the user sees the two.
QImage WindowDriver::screenPicture(QWidget* window) const {
    QWidget* main = frmdaltraupdate.data();
    const QImage top = framed(window);
    if (!main || main == window || !main->isVisible()) {
        return top;
    }
    const QImage below = framed(main);
    const QRect belowArea = framedArea(main, below);
    const QRect topArea = framedArea(window, top);
    const QRect area = belowArea.united(topArea);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&image);
    painter.drawImage(belowArea.topLeft() - area.topLeft(), below);
    painter.drawImage(topArea.topLeft() - area.topLeft(), top);
    return image;
}

bool WindowDriver::eventFilter(QObject* watched, QEvent* event) {
    // While the update run blocks the thread, the windows still repaint at its fixed points, but
    // timers get their turn only when nothing else is pending, which during a transfer is seldom.
    // A repaint request is seen before it is handled, outside any painting: poll there too.
    if (event->type() == QEvent::UpdateRequest && now() - lastPoll_ >= pollMs) {
        poll();
    }
    return QObject::eventFilter(watched, event);
}

void WindowDriver::poll() {
    if (polling_) {
        return;
    }
    polling_ = true;
    lastPoll_ = now();
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Forget windows that are gone, so that a pointer reused by a new window counts as new.
    for (auto it = firstSeen_.begin(); it != firstSeen_.end();) {
        if (!windows.contains(it.key()) || !it.key()->isVisible()) {
            handled_.remove(it.key());
            halfwayPictured_.remove(it.key());
            it = firstSeen_.erase(it);
        } else {
            ++it;
        }
    }
    for (QWidget* window : windows) {
        if (!window->isVisible()) {
            continue;
        }
        if (!firstSeen_.contains(window)) {
            firstSeen_.insert(window, now());
            log_.write(QStringLiteral("window"), {className(window), window->windowTitle()});
        }
        if (auto* confirmation = qobject_cast<TForm1*>(window)) {
            onConfirmation(confirmation);
        } else if (auto* notice = qobject_cast<TForm2*>(window)) {
            onNotice(notice);
        } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
            onMessageBox(box);
        } else if (auto* main = qobject_cast<Tfrmdaltraupdate*>(window)) {
            onMainWindow(main);
        } else {
            onOtherWindow(window);
        }
    }
    polling_ = false;
}

void WindowDriver::onConfirmation(TForm1* window) {
    if (handled_.contains(window) || shownFor(window) < reactionMs ||
        QApplication::activeModalWidget() != window) {
        return;
    }
    handled_.insert(window);
    QPointer<TForm1> guard(window);
    later([this, guard] {
        if (!guard || !guard->isVisible()) {
            return;
        }
        if (!guard->CheckBox1->isChecked()) {
            guard->CheckBox1->click();
        }
        picture(guard, QStringLiteral("confirmacao"));
        guard->BitBtn1->click();
    });
}

void WindowDriver::onNotice(TForm2* window) {
    if (handled_.contains(window) || shownFor(window) < reactionMs) {
        return;
    }
    handled_.insert(window);
    log_.write(QStringLiteral("notice"), {window->Label1->text()});
    picture(window, QStringLiteral("aviso-erro-script"));
    QPointer<TForm2> guard(window);
    later([guard] {
        if (guard) {
            guard->Button3->click();
        }
    });
}

void WindowDriver::onMessageBox(QMessageBox* box) {
    if (handled_.contains(box) || shownFor(box) < reactionMs) {
        return;
    }
    handled_.insert(box);
    log_.write(QStringLiteral("message"), {box->windowTitle(), box->text()});
    picture(box, QStringLiteral("mensagem"));
    QPointer<QMessageBox> guard(box);
    later([guard] {
        if (!guard) {
            return;
        }
        QAbstractButton* button = guard->button(QMessageBox::Ok);
        if (!button && !guard->buttons().isEmpty()) {
            button = guard->buttons().first();
        }
        if (button) {
            button->click();
        } else {
            guard->reject();
        }
    });
}

void WindowDriver::onMainWindow(Tfrmdaltraupdate* window) {
    QPointer<Tfrmdaltraupdate> guard(window);
    const bool modalUp = QApplication::activeModalWidget() != nullptr;
    if (!runStarted_) {
        if (modalUp || shownFor(window) < reactionMs) {
            return;
        }
        const bool ready =
            window->Button1->isEnabled() &&
            window->StatusBar1->text() == QString::fromUtf8(update::discoveryStatusText(
                                              update::DiscoveryOutcome::Status::ClickUpdate));
        if (ready) {
            runStarted_ = true;
            log_.write(QStringLiteral("status"), {window->StatusBar1->text()});
            picture(window, QStringLiteral("principal-pronto"));
            later([this, guard] {
                if (guard) {
                    guard->Button1->click();
                }
                runReturned_ = true;
            });
        } else if (shownFor(window) >= blockedMs && !handled_.contains(window)) {
            handled_.insert(window);
            log_.write(QStringLiteral("stuck"), {window->StatusBar1->text()});
            picture(window, QStringLiteral("principal-bloqueado"));
            later([guard] {
                if (guard) {
                    guard->Button3->click();
                }
            });
        }
        return;
    }
    if (!runReturned_) {
        // A fetch well under way: amber node, rate shown, gauge between a third and the end.
        const int gauge = window->Gauge1->value();
        if (!transferPicture_ && gauge >= 30 && gauge < 95 &&
            window->lblstatus->text().startsWith(QLatin1String("Taxa de Transferencia")) &&
            (treeFetching(window->TreeView1) || treeFetching(window->TreeView2) ||
             treeFetching(window->TreeView3))) {
            transferPicture_ = true;
            picture(window, QStringLiteral("principal-transferindo"));
        }
        return;
    }
    if (outcomeTaken_ || modalUp) {
        return;
    }
    outcomeTaken_ = true;
    log_.write(QStringLiteral("outcome"), {window->lblstatus->text()});
    picture(window, QStringLiteral("principal-resultado"));
    later([guard] {
        if (guard) {
            guard->Button3->click();
        }
    });
}

void WindowDriver::onOtherWindow(QWidget* window) {
    if (auto* scripts = qobject_cast<Taguarde*>(window)) {
        // One picture when it appears and one for each new position of its progress bar.
        const int progress = scripts->pb1 ? scripts->pb1->value() : -1;
        if (shownFor(window) >= 100 && progress != lastScriptProgress_) {
            lastScriptProgress_ = progress;
            picture(window, QStringLiteral("aguarde-scripts"));
        }
        return;
    }
    if (!handled_.contains(window) && shownFor(window) >= 200) {
        handled_.insert(window);
        picture(window, className(window).toLower());
    }
    // A window with a progress bar (the download window) once more when the bar is half full.
    auto* bar = window->findChild<QProgressBar*>();
    if (bar && handled_.contains(window) && !halfwayPictured_.contains(window) &&
        bar->maximum() > bar->minimum() &&
        bar->value() >= bar->minimum() + (bar->maximum() - bar->minimum()) / 2) {
        halfwayPictured_.insert(window);
        picture(window, className(window).toLower());
    }
}

void WindowDriver::giveUp() {
    log_.write(QStringLiteral("timeout"), {QString::number(watchdog_.interval() / 1000)});
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            picture(window, QStringLiteral("sem-resposta-") + className(window).toLower());
        }
    }
    std::fflush(nullptr);
    std::_Exit(3);
}

} // namespace demo
