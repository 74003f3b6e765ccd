// Plays the user of the demo on a machine without a display: it watches the application's
// windows and does what a user would do with each, saving a picture of every stage and writing
// what it saw to the event log.
//
//   TForm1 (confirmation)   tick "Todos Aplicativos foram fechados", press "Continuar"
//   Tfrmdaltraupdate        wait for the ready prompt, press "Atualizar agora", wait for the
//                           outcome, press "Sair"; a window that stays blocked is left with "Sair"
//   QMessageBox             record the text, press its button
//   TForm2 (script error)   record the saved file's name, press "Cont.."
//   any other window        record it and take its picture; it is left to do its own work
//
// Like a user, it reacts only to a window that has been on screen for a moment, so the program's
// own short timers (the confirmation window hands over to the script-error notice after 100 ms)
// run as they would for a person.
#pragma once

#include "EventLog.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class TForm1;
class TForm2;
class QMessageBox;
class Tfrmdaltraupdate;

namespace demo {

class WindowDriver : public QObject {
    Q_OBJECT
  public:
    WindowDriver(EventLog& log, QString picturesFolder, int timeoutSeconds);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void poll();
    void onConfirmation(TForm1* window);
    void onNotice(TForm2* window);
    void onMessageBox(QMessageBox* box);
    void onMainWindow(Tfrmdaltraupdate* window);
    void onOtherWindow(QWidget* window);
    void giveUp();

    // Milliseconds since `window` was first seen on screen.
    qint64 shownFor(QWidget* window) const;
    // Runs `act` from a fresh event: a click may open a modal window or run the whole update,
    // and the polling must go on meanwhile.
    void later(std::function<void()> act);
    void picture(QWidget* window, const QString& name);
    QImage screenPicture(QWidget* window) const;

    EventLog& log_;
    QString pictures_;
    int pictureCount_ = 0;
    QTimer poll_;
    QTimer watchdog_;
    qint64 lastPoll_ = 0;
    bool polling_ = false;
    QHash<QWidget*, qint64> firstSeen_;
    QSet<QWidget*> handled_;
    QSet<QWidget*> halfwayPictured_;
    qint64 now() const;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    // The main window's way through the run.
    bool runStarted_ = false;
    bool runReturned_ = false;
    bool outcomeTaken_ = false;
    bool transferPicture_ = false;
    int lastScriptProgress_ = -1;
};

} // namespace demo
