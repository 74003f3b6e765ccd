// The script update as the window runs it, once per showing under the wait cursor; the rules
// live in ScriptUpdate, and the panel's side of the run in ScriptPanelUi.cpp.
#include "scripts/ScriptUpdate.h"
#include "ui/ScriptPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <cstdlib>

namespace {

// Wait cursor while the run blocks in database work; restored however the run ends.
class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void Taguarde::Timer1Timer() {
    scripts::ScriptUpdateOutcome outcome = scripts::ScriptUpdateOutcome::Completed;
    {
        BusyCursor busy;
        emExecucao_ = true;
        // Given back however the run ends, so that the window can close below.
        struct Fim {
            bool& emExecucao;
            ~Fim() { emExecucao = false; }
        } fim{emExecucao_};
        outcome = scripts::runScriptUpdate(*this, connections_);
        if (outcome == scripts::ScriptUpdateOutcome::ScriptFailed) {
            // At once, under the wait cursor, as the run left it: nothing else may run.
            if (ui::ScriptPanelOwner* panelOwner = owner()) {
                panelOwner->scriptEndProgram(scripts::kScriptFailureExitCode);
            }
            std::exit(scripts::kScriptFailureExitCode);
        }
    }
    scriptsConcluidos_ = outcome == scripts::ScriptUpdateOutcome::Completed;
    close();
}

void Taguarde::closeEvent(QCloseEvent* event) {
    if (emExecucao_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
