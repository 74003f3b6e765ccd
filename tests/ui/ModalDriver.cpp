/*
 * Answers modal windows from inside the nested event loops of blocking calls. A 10 ms poll timer
 * runs the queued steps in order, each waiting for its ready check. A watchdog marks a timeout and
 * keeps dismissing visible windows until the call returns. Steps are queued with then before the
 * blocking call starts.
 */
#include "ModalDriver.h"

ModalDriver::ModalDriver(int timeoutMs) {
    poll_.setInterval(10);
    connect(&poll_, &QTimer::timeout, this, &ModalDriver::poll);
    poll_.start();
    watchdog_.setSingleShot(true);
    connect(&watchdog_, &QTimer::timeout, this, &ModalDriver::giveUp);
    watchdog_.start(timeoutMs);
}

void ModalDriver::then(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
}

void ModalDriver::poll() {
    if (steps_.empty() || !steps_.front().ready()) {
        return;
    }
    std::function<void()> act = std::move(steps_.front().act);
    steps_.pop_front();
    ++pendingActs_;
    // The act runs from a zero timer after poll returns; pendingActs_ counts acts taken off the
    // queue but not yet run.
    QTimer::singleShot(0, this, [this, act]() {
        act();
        --pendingActs_;
    });
}

void ModalDriver::giveUp() {
    timedOut_ = true;
    steps_.clear();
    // Keep ending whatever comes up until the code under test has returned.
    watchdog_.setSingleShot(false);
    watchdog_.start(200);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        // Dialogs are rejected so their exec returns; other windows are just closed.
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        } else {
            window->close();
        }
    }
}
