// The "Aguarde..." panel shown while databases are updated. It owns the two connections the
// script update works through: the maker's script server and the local Firebird database.
#pragma once

#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "db/ScriptRunner.h"
#include "scripts/ScriptUpdate.h"

#include <QWidget>
#include <string>

class QLabel;
class QProgressBar;
class QTimer;

class Taguarde : public QWidget, private scripts::ScriptUpdateUi {
    Q_OBJECT

  public:
    // Runs the creation steps: login and address of the script server, client libraries.
    // `pegaDirDll` is the main window's PEGA_DIR_DLL; the current folder is the installation root.
    // Throws discovery::ConfigReadError when atualiza.cfg exists but cannot be read.
    Taguarde(QWidget* owner, const std::string& pegaDirDll);
    ~Taguarde() override;

    std::string tipo;
    std::string vmsg;
    std::string vmsg1;
    std::string vmsg2;

    // Script server: Database=, User_Name=, Password=, Server=, DriverID=MySQL, Port=.
    db::MysqlConnection Database1;
    // Local database: Database=, DriverID=IB, User_Name=root, Password=, SQLDialect=1, PageSize=.
    db::FirebirdConnection IBDatabase1;
    // Script runner on the local connection.
    db::ScriptRunner IBScript1{IBDatabase1};

    QLabel* AGUARDE = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* pb1 = nullptr;
    QTimer* Timer1 = nullptr;

    std::string ExtractWindowsDir() const;
    void ARRUMA_LIB();
    void ARRUMA_LIB_MYSQL();

    // Whether the last showing updated every ticked database; false when a step around the
    // scripts failed and the run stopped (its text was shown).
    bool scriptsConcluidos() const { return scriptsConcluidos_; }

    // Service file distribution for the database in hand, run once per database after its
    // scripts with both connections open.
    void serviceFileStep() override;

  protected:
    void showEvent(QShowEvent* event) override;
    // Refused while a run is going, as the main window refuses: the run would go on unseen.
    void closeEvent(QCloseEvent* event) override;
    // Runs the script update of every ticked database, then closes the window. Timer1 is already
    // stopped when this runs, so it runs once per showing.
    virtual void Timer1Timer();

  private:
    void buildPanel();

    std::vector<scripts::DatabaseEntry> databaseEntries() override;
    std::string aliasLocation(const std::string& upperAlias) override;
    std::string pathInicio() override;
    void setProgress(int position) override;
    void keepResponsive() override;
    void message(const std::string& localText) override;
    void aliasWithoutLocation(const std::string& alias) override;
    void databaseInUse(const std::string& database, const std::string& engineText) override;
    void scriptErrorNotice(const std::string& reportName,
                           const scripts::ReportWrite& written) override;
    void wait(int milliseconds) override;
    [[noreturn]] void endProgram(int code) override;

    std::string pegaDirDll_;
    bool scriptsConcluidos_ = true;
    bool emExecucao_ = false;
};
