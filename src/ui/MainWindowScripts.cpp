// The main window's side of the script update: its connections, database list, alias lookup,
// start folder, the script-error notice and the program's end.
#include "discovery/AliasLookup.h"
#include "scripts/ScriptConnections.h"
#include "ui/MainWindow.h"
#include "ui/ProgramExit.h"
#include "ui/ScriptErrorNotice.h"

#include <QListWidgetItem>
#include <memory>

scripts::ScriptConnections& Tfrmdaltraupdate::scriptConnections() {
    // Created on first use and kept for the window's lifetime, so discovery, the script panel and
    // senhaFtp all share one set of connections.
    if (!conexoesScripts_) {
        conexoesScripts_ = std::make_unique<scripts::ScriptConnections>();
    }
    return *conexoesScripts_;
}

bool Tfrmdaltraupdate::scriptsConcluidos() const {
    const auto* panel = qobject_cast<const Taguarde*>(aguarde.data());
    // True when there is no panel, or when the panel is not a Taguarde.
    return !panel || panel->scriptsConcluidos();
}

std::vector<scripts::DatabaseEntry> Tfrmdaltraupdate::scriptDatabaseEntries() {
    std::vector<scripts::DatabaseEntry> entries;
    for (int row = 0; row < CheckListBox1->count(); ++row) {
        const QListWidgetItem* item = CheckListBox1->item(row);
        entries.push_back(
            {item->text().toLocal8Bit().toStdString(), item->checkState() == Qt::Checked});
    }
    return entries;
}

std::string Tfrmdaltraupdate::scriptAliasLocation(const std::string& upperAlias) {
    // Going through PegaBDEdados2, an empty alias also shows the wrong-parameters message.
    return PegaBDEdados2(upperAlias, discovery::kServerNameParameter);
}

std::string Tfrmdaltraupdate::scriptReportFolder() {
    return path_inicio;
}

void Tfrmdaltraupdate::scriptErrorNotice(const std::string& labelText) {
    // Owned by the script panel when there is one, so the notice appears over it.
    QWidget* owner = aguarde ? aguarde.data() : this;
    auto notice = std::make_unique<TForm2>(owner);
    notice->Label1->setText(QString::fromUtf8(labelText.c_str()));
    // Blocks until the notice is closed; the notice is deleted when this method returns.
    notice->exec();
}

void Tfrmdaltraupdate::scriptEndProgram(int code) {
    ui::encerraPrograma(code);
}
