// Plays the user's part while a modal window runs its own loop: each step waits until its
// condition holds and then acts. A watchdog ends every window when the steps do not finish in
// time, so that a test fails instead of hanging.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class ModalDriver : public QObject {
    Q_OBJECT
  public:
    explicit ModalDriver(int timeoutMs = 5000);

    // Adds a step: once `ready` answers true, `act` runs (from a fresh event, so that it may
    // itself open a modal window while the following steps keep being checked).
    void then(std::function<bool()> ready, std::function<void()> act);

    bool finished() const { return steps_.empty() && pendingActs_ == 0; }
    bool timedOut() const { return timedOut_; }

  private:
    void poll();
    void giveUp();

    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::deque<Step> steps_;
    int pendingActs_ = 0;
    bool timedOut_ = false;
    QTimer poll_;
    QTimer watchdog_;
};

// The window of type T that is running modally right now, or null.
template <class T> T* activeModal() {
    return qobject_cast<T*>(QApplication::activeModalWidget());
}
