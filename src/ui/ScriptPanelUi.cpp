// The panel as the script update's user interface: the main window's database list, the
// progress bar and the message boxes of the run.
#include "scripts/ScriptTexts.h"
#include "servicefile/FixedWait.h"
#include "ui/MessageBoxes.h"
#include "ui/ScriptPanel.h"

#include <QApplication>
#include <QCursor>
#include <QProgressBar>

// The owner is the parent widget seen as a ScriptPanelOwner; it is null when there is no parent or
// the parent is not one, and every lookup below then falls back.
ui::ScriptPanelOwner* Taguarde::owner() const {
    return dynamic_cast<ui::ScriptPanelOwner*>(parentWidget());
}

std::vector<scripts::DatabaseEntry> Taguarde::databaseEntries() {
    ui::ScriptPanelOwner* panelOwner = owner();
    // With no owner the list is empty, so the run has no database to update.
    return panelOwner ? panelOwner->scriptDatabaseEntries() : std::vector<scripts::DatabaseEntry>{};
}

std::string Taguarde::aliasLocation(const std::string& upperAlias) {
    ui::ScriptPanelOwner* panelOwner = owner();
    return panelOwner ? panelOwner->scriptAliasLocation(upperAlias) : std::string();
}

std::string Taguarde::reportFolder() {
    ui::ScriptPanelOwner* panelOwner = owner();
    // With no owner, reports go to the current directory.
    return panelOwner ? panelOwner->scriptReportFolder() : std::string(".");
}

void Taguarde::setProgress(int position) {
    pb1->setValue(position);
    // Repaints at once because the run blocks the event loop between progress steps, so a queued
    // update would not show.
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
    ui::showMessage(text);
    QApplication::restoreOverrideCursor();
}

} // namespace

void Taguarde::message(const std::string& localText) {
    // The fixed texts are UTF-8, while the run's own text is in the local 8-bit encoding.
    plainMessage(QString::fromUtf8(scripts::texts::kErroAtualizacaoScripts) +
                 QString::fromLocal8Bit(localText.c_str()));
}

void Taguarde::aliasWithoutLocation(const std::string& alias) {
    plainMessage(QString::fromUtf8(scripts::texts::kAliasSemLocal) +
                 QString::fromLocal8Bit(alias.c_str()) +
                 QString::fromUtf8(scripts::texts::kAliasSemLocalFim));
}

void Taguarde::databaseInUse(const std::string& database, const std::string& engineText) {
    plainMessage(QString::fromUtf8(scripts::texts::kBaseEmUso) +
                 QString::fromLocal8Bit(database.c_str()) +
                 QString::fromUtf8(scripts::texts::kBaseEmUsoFim) + QStringLiteral("\n\n") +
                 QString::fromLocal8Bit(engineText.c_str()));
}

void Taguarde::scriptErrorNotice(const std::string& reportName,
                                 const scripts::ReportWrite& written) {
    // The label is the saved-script text when the report was written without problem. Otherwise it
    // is the partial-report or not-saved text, chosen by `onDisk`, plus the name and the problem
    // in parentheses, e.g. name "a.sql" and problem "disk full" give the partial text followed by
    // "a.sql (disk full)".
    const QString name = QString::fromLocal8Bit(reportName.c_str());
    QString label;
    if (!written.problem) {
        label = QString::fromUtf8(scripts::texts::kScriptSalvo) + name;
    } else {
        label = QString::fromUtf8(written.onDisk ? scripts::texts::kRelatorioParcial
                                                 : scripts::texts::kRelatorioNaoSalvo) +
                name + QStringLiteral(" (") + QString::fromUtf8(written.problem->c_str()) +
                QStringLiteral(")");
    }
    // As in plainMessage, the arrow cursor stays over the modal notice and the earlier cursor
    // comes back afterwards.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    if (ui::ScriptPanelOwner* panelOwner = owner()) {
        // The owner's notice takes UTF-8, which toStdString produces.
        panelOwner->scriptErrorNotice(label.toStdString());
    } else {
        ui::showMessage(label);
    }
    QApplication::restoreOverrideCursor();
}

void Taguarde::wait(int milliseconds) {
    // Goes through the shared sleeper, so a test that installs its own sleeper also sees these
    // waits.
    servicefile::espera(milliseconds);
}
