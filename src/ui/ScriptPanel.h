// The "Aguarde..." panel shown while databases are updated: it shows the script update's progress,
// the wait cursor and the messages of the run. The connections it works through belong to the
// main window that owns it.
#pragma once

#include "db/MysqlConnection.h"
#include "scripts/ScriptUpdateUi.h"

#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QTimer;

namespace scripts {
class ScriptConnections;
}

// What the panel needs of the main window that owns it: the connections, the database list, the
// alias lookup, the report folder, the script-error notice and the end of the program.
namespace ui {

class ScriptPanelOwner {
  public:
    virtual ~ScriptPanelOwner() = default;
    virtual scripts::ScriptConnections& scriptConnections() = 0;
    virtual std::vector<scripts::DatabaseEntry> scriptDatabaseEntries() = 0;
    virtual std::string scriptAliasLocation(const std::string& upperAlias) = 0;
    virtual std::string scriptReportFolder() = 0;
    // Shows the script-error notice modally with `labelText` (UTF-8) in its label.
    virtual void scriptErrorNotice(const std::string& labelText) = 0;
    [[noreturn]] virtual void scriptEndProgram(int code) = 0;
};

} // namespace ui

// The panel is the script update's user interface: the run and the service-file step talk to it.
class Taguarde : public QWidget, public scripts::ScriptUpdateUi {
    Q_OBJECT

  public:
    // The panel over `connections`, which must outlive it. An owner that is a ScriptPanelOwner
    // gives the database list and the rest; without one the list is empty.
    Taguarde(QWidget* owner, scripts::ScriptConnections& connections);
    ~Taguarde() override;

    QLabel* AGUARDE = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* pb1 = nullptr;
    QTimer* Timer1 = nullptr;

    // Whether the last showing updated every ticked database; false when a step around the
    // scripts failed and the run stopped (its text was shown).
    bool scriptsConcluidos() const { return scriptsConcluidos_; }

  protected:
    void showEvent(QShowEvent* event) override;
    // Refused while a run is going, as the main window refuses: the run would go on unseen.
    void closeEvent(QCloseEvent* event) override;
    // Runs the script update of every ticked database, then closes the window; a failed script
    // ends the program. Timer1 is already stopped when this runs, so it runs once per showing.
    virtual void Timer1Timer();

  private:
    void buildPanel();
    ui::ScriptPanelOwner* owner() const;

    std::vector<scripts::DatabaseEntry> databaseEntries() override;
    std::string aliasLocation(const std::string& upperAlias) override;
    std::string reportFolder() override;
    void setProgress(int position) override;
    void keepResponsive() override;
    void message(const std::string& localText) override;
    void aliasWithoutLocation(const std::string& alias) override;
    void databaseInUse(const std::string& database, const std::string& engineText) override;
    void scriptErrorNotice(const std::string& reportName,
                           const scripts::ReportWrite& written) override;
    void wait(int milliseconds) override;
    void mensagem(const std::string& text) override;
    bool baixar(const std::string& nome, const std::string& url, const std::string& arq) override;
    void processarMensagens() override;

    scripts::ScriptConnections& connections_;
    bool scriptsConcluidos_ = true;
    bool emExecucao_ = false;
};
