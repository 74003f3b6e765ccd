// The script update as the window runs it: the window gives the run its progress bar, its
// message boxes and the main window's database list; the rules live in ScriptUpdate.
#include "scripts/FixedWait.h"
#include "scripts/ScriptUpdateHost.h"
#include "scripts/texts.h"
#include "scripts/uAguarde.h"
#include "scripts/uAguardeMessages.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>
#include <cstdlib>

namespace {

scripts::ScriptUpdateHost* hostOf(const QWidget* window) {
    return dynamic_cast<scripts::ScriptUpdateHost*>(window->parentWidget());
}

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
    {
        BusyCursor busy;
        scriptsConcluidos_ = scripts::runScriptUpdate(*this, {tipo, vmsg, vmsg1, vmsg2},
                                                      {Database1, IBDatabase1, IBScript1});
    }
    close();
}

std::vector<scripts::DatabaseEntry> Taguarde::databaseEntries() {
    scripts::ScriptUpdateHost* host = hostOf(this);
    return host ? host->scriptDatabaseEntries() : std::vector<scripts::DatabaseEntry>{};
}

std::string Taguarde::aliasLocation(const std::string& upperAlias) {
    scripts::ScriptUpdateHost* host = hostOf(this);
    return host ? host->scriptAliasLocation(upperAlias) : std::string();
}

std::string Taguarde::pathInicio() {
    scripts::ScriptUpdateHost* host = hostOf(this);
    return host ? host->scriptReportFolder() : std::string(".");
}

void Taguarde::setProgress(int position) {
    pb1->setValue(position);
    pb1->repaint();
}

void Taguarde::keepResponsive() {
    QApplication::processEvents();
}

namespace {

// Plain message box under an arrow cursor: the wait cursor would sit over a box that waits for
// the user.
void plainMessage(const QString& text) {
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    scripts::showMessage(text.toStdString());
    QApplication::restoreOverrideCursor();
}

} // namespace

void Taguarde::message(const std::string& localText) {
    plainMessage(QString::fromLocal8Bit(localText.c_str()));
}

void Taguarde::aliasWithoutLocation(const std::string& alias) {
    plainMessage(QString::fromUtf8(scripts::texts::kAliasSemLocal) +
                 QString::fromLocal8Bit(alias.c_str()) +
                 QString::fromUtf8(scripts::texts::kAliasSemLocalFim));
}

void Taguarde::scriptErrorNotice(const std::string& reportName, const std::string& problem) {
    const QString name = QString::fromLocal8Bit(reportName.c_str());
    const QString label = problem.empty()
                              ? QString::fromUtf8(scripts::texts::kScriptSalvo) + name
                              : QString::fromUtf8(scripts::texts::kRelatorioNaoSalvo) + name +
                                    QStringLiteral(" (") + QString::fromUtf8(problem.c_str()) +
                                    QStringLiteral(")");
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    if (scripts::ScriptUpdateHost* host = hostOf(this)) {
        host->scriptErrorNotice(label.toStdString());
    } else {
        scripts::showMessage(label.toStdString());
    }
    QApplication::restoreOverrideCursor();
}

void Taguarde::wait(int milliseconds) {
    scripts::espera(milliseconds);
}

void Taguarde::endProgram(int code) {
    if (scripts::ScriptUpdateHost* host = hostOf(this)) {
        host->scriptEndProgram(code);
    }
    std::exit(code);
}
