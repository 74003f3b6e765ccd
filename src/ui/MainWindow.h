// The main update window: owner of the state that an update shares between its steps, and of the
// controls on which discovery, the update run and the progress display write.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include "net/FtpClient.h"
#include "ui/ScriptPanel.h"
#include "update/CompanyDatabase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class GradientBackground;
class ImageList;
class PanelStatusBar;
} // namespace ui

class Tfrmdaltraupdate : public QWidget, public ui::ScriptPanelOwner {
    Q_OBJECT
  public:
    // Runs the creation step: private copy of the MySQL client library, start folder, launcher.
    explicit Tfrmdaltraupdate(QWidget* parent = nullptr);
    ~Tfrmdaltraupdate() override;

    // Start folder without a trailing separator; in a Tarv-Empresa installation discovery
    // replaces it with the system folder (with its separator).
    std::string path_inicio;
    // DLL folder (line 4 of Sys_info.INI), taken at discovery.
    std::string PEGA_DIR_DLL;
    // Full path of TarvEmpr.exe in the start folder when the launcher is there, else empty.
    std::string arq_tarvempr;
    // Size in bytes of the file being fetched.
    std::uint32_t BytesToTransfer = 0;
    // Local date and time at which the current transfer began, in days since 30/12/1899.
    double STime = 0.0;
    // Last transfer rate in kilobytes per second, shared by every transfer; 0 at each begin.
    double TransferRate = 0.0;
    // The company database of a Tarv-Empresa installation, read by discovery.
    update::CompanyDatabase Database1;
    // FTP client of the update run; its events drive the progress handlers below.
    net::FtpClient ftpupdate;

    QFrame* Panel1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* imgPrograma;
    ui::GradientBackground* Image2;
    QLabel* Label6;
    QTreeWidget* TreeView1;
    QLabel* Label4;
    QTreeWidget* TreeView2;
    QLabel* Label5;
    QTreeWidget* TreeView3;
    QLabel* Label11;
    // One line per database; items carry Qt::ItemIsUserCheckable.
    QListWidget* CheckListBox1;
    QProgressBar* Gauge1;
    // Hidden bar that the run and the disconnect state keep hidden in favour of Gauge1.
    QProgressBar* ProgressBar1;
    QLabel* lblstatus;
    QLabel* lblcontador;
    QLabel* Label3;
    QPushButton* Button1;
    QPushButton* Button3;
    ui::PanelStatusBar* StatusBar1;
    // Raw remote folder listings: root, Arquivos_dlls, NFe, folder of the company launcher.
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QPlainTextEdit* Memo3;
    QPlainTextEdit* Memo4;
    // State images of the tree nodes: 0 green, 1 green, 2 blue, 3 amber, 4 red.
    ui::ImageList* ImageList1;
    // Deferred close, enabled when discovery fails fatally.
    QTimer* Timer2;

    // Installation discovery: the show step, run the first time the window appears.
    virtual void descobreInstalacao();
    // Parameter `par` of alias `base`; empty arguments are reported, engine errors are not.
    std::string PegaBDEdados2(const std::string& base, const std::string& par);
    // The update run of "Atualizar agora".
    virtual void ATUALIZA_ARQUIVOS();
    // Whether the FTP client of the update run holds an open connection.
    virtual bool ftpConectado() const;
    // Closes the FTP client's connection.
    virtual void ftpDesconecta();

    // Set from a cut transfer until the run goes on to the next file: closing the window then
    // ends the run (a pause at once, a new login or transfer at its next moment), and the window
    // closes once the run has ended.
    bool emNovaTentativa = false;
    bool fechamentoPedido = false;

    // Progress of the FTP client: transfer start, bytes so far, transfer end, connection state.
    void ftpupdateWorkBegin();
    void ftpupdateWork(std::int64_t AWorkCount);
    void ftpupdateWorkEnd(net::WorkMode AWorkMode);
    void ftpupdateStatus(net::FtpStatus AStatus, const std::string& AStatusText);

    // "Atualizar agora": guarded start of the update run.
    void batualizarClick();
    // "Sair": disconnect and close.
    void Button3Click();
    void Timer2Timer();

    // What the script-update window reads and shows through this window; the connections are
    // made on first use and closed when the window closes.
    scripts::ScriptConnections& scriptConnections() override;
    // Whether the script panel's last showing updated every ticked database; true without a
    // panel, which runs nothing.
    bool scriptsConcluidos() const;
    std::vector<scripts::DatabaseEntry> scriptDatabaseEntries() override;
    std::string scriptAliasLocation(const std::string& upperAlias) override;
    std::string scriptReportFolder() override;
    void scriptErrorNotice(const std::string& labelText) override;
    [[noreturn]] void scriptEndProgram(int code) override;

  protected:
    void showEvent(QShowEvent* event) override;
    // Refuses while a run is in progress ("Sair" disabled); otherwise cleans up.
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate();
    void montaJanela();

    bool descobertaFeita_ = false;
    std::unique_ptr<scripts::ScriptConnections> conexoesScripts_;
};

// The application's main window.
extern QPointer<Tfrmdaltraupdate> frmdaltraupdate;
// The script-update window, created by discovery as a child of the main window and destroyed by
// the main window's close step; null until then.
extern QPointer<QWidget> aguarde;
