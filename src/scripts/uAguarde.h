// The "Aguarde..." panel shown while databases are updated. It owns the two connections the
// script update works through: the maker's script server and the local Firebird database.
#pragma once

#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"

#include <QWidget>
#include <string>

class QLabel;
class QProgressBar;
class QTimer;

class Taguarde : public QWidget {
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

    QLabel* AGUARDE = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* pb1 = nullptr;
    QTimer* Timer1 = nullptr;

    std::string ExtractWindowsDir() const;
    void ARRUMA_LIB();
    void ARRUMA_LIB_MYSQL();

    // Service file distribution for the database in hand, run once per database after its
    // scripts with both connections open.
    void serviceFileStep();

  protected:
    void showEvent(QShowEvent* event) override;
    // Runs the script update of every ticked database; filled in with the script application.
    // Timer1 is already stopped when this runs, so it runs once per showing.
    virtual void Timer1Timer();

  private:
    void buildPanel();

    std::string pegaDirDll_;
};
