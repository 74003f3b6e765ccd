// The main window's side of the file run of "Atualizar agora": the run itself (update::
// FileUpdateRun) decides; here its listings become nodes, its notices messages, and its outcome
// the status line, or the program's end when the server cannot be reached.
#include "ftpupdate/ListingEntry.h"
#include "runlog/RunLog.h"
#include "scripts/ScriptConnections.h"
#include "ui/FileRunTexts.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgramExit.h"
#include "ui/ScriptPanel.h"
#include "ui/Sleeper.h"
#include "ui/widgets/ImageList.h"
#include "ui/widgets/PanelStatusBar.h"
#include "update/FileUpdateRun.h"
#include "update/LoggingFileUpdateUi.h"
#include "util/Failure.h"
#include "util/Unscramble.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>

#include <chrono>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

QString local8(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The most of a listing's text that a node, a label or a message shows: laying out a line of
// megabytes froze the window for many seconds, and no one reads that much.
constexpr std::size_t maxVisivel = 512;

// `text` (system code page) as shown on screen: cut to maxVisivel bytes, with "…" where it was cut.
QString visivel(const std::string& text) {
    if (text.size() <= maxVisivel) {
        return local8(text);
    }
    return local8(text.substr(0, maxVisivel)) + QChar(0x2026);
}

// Handles pending events while the run is working, so labels repaint and clicks, including a close
// request, are taken in the middle of the run.
void deixaPintar() {
    QCoreApplication::processEvents();
}

// Paints the widget at once, then lets the rest of the window catch up.
void repinta(QWidget* widget) {
    widget->repaint();
    deixaPintar();
}

// Shows the script-update window modally: returns once it is hidden or gone.
class EsperaFechar : public QObject {
  public:
    explicit EsperaFechar(QEventLoop& loop) : loop_(loop) {}
    // Stops the loop as soon as the watched window is hidden; the event itself is passed on
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            loop_.quit();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QEventLoop& loop_;
};

// The loop ends either on a hide, through the filter, or on the window's destruction, through the
// signal.
void mostraModal(QWidget* janela) {
    QEventLoop loop;
    EsperaFechar espera(loop);
    // Guards every later use, since the window may be deleted while it is shown or while the loop
    // runs.
    QPointer<QWidget> guarda(janela);
    janela->installEventFilter(&espera);
    QObject::connect(janela, &QObject::destroyed, &loop, &QEventLoop::quit);
    janela->setWindowModality(Qt::ApplicationModal);
    janela->show();
    // The loop is entered only if the window is still there and visible after show; otherwise no
    // hide would ever come to end it.
    if (guarda && guarda->isVisible()) {
        loop.exec();
    }
    if (guarda) {
        // The filter lives on this stack frame, so it must not stay installed on a window that
        // outlives the call.
        guarda->removeEventFilter(&espera);
    }
}

// The stored FTP password, read from the script server that discovery connected; without the
// script panel discovery never got that far.
std::string senhaFtp(Tfrmdaltraupdate& janela, bool segundaSenha) {
    // Without the script panel, discovery never connected the script server, so there is nothing
    // to query.
    if (!aguarde) {
        throw util::Failure(utf8(ui::texts::semJanelaScripts).toLocal8Bit().toStdString());
    }
    // segundaSenha selects which of the two stored password columns is read.
    const char* const coluna = segundaSenha ? "senha_ftp2" : "senha_ftp";
    const db::ResultSet linhas = janela.scriptConnections().remote.query(
        std::string("select ") + coluna + " from principal");
    const std::string guardada = linhas.value(0, coluna);
    // The stored text is handed to the run log as a secret before it is unscrambled and returned.
    runlog::addSecret(guardada);
    return util::Unscramble(guardada);
}

QString juntaNomes(const std::vector<std::string>& nomes) {
    QStringList lista;
    for (const std::string& nome : nomes) {
        lista << visivel(nome);
    }
    return lista.join(QStringLiteral(", "));
}

// What the run shows, on the main window's controls and in message boxes.
class JanelaDaExecucao : public update::FileUpdateUi {
  public:
    explicit JanelaDaExecucao(Tfrmdaltraupdate& janela) : janela_(janela) {}

    // Clears the retry and close flags and the three trees; the hidden text boxes need no clearing
    // because listingReceived replaces their whole text.
    void runBegins() override {
        janela_.emNovaTentativa = false;
        janela_.fechamentoPedido = false;
        janela_.lblstatus->setText(QStringLiteral(" "));
        janela_.TreeView1->clear();
        janela_.TreeView2->clear();
        janela_.TreeView3->clear();
    }
    // The raw lines go into the hidden text box, one per entry.
    void listingReceived(update::RemoteFolder folder,
                         const std::vector<ftpupdate::ListingEntry>& listing) override {
        QStringList linhas;
        for (const ftpupdate::ListingEntry& entrada : listing) {
            linhas << local8(entrada.raw);
        }
        memo(folder)->setPlainText(linhas.join(QLatin1Char('\n')));
    }
    void entryListed(update::RemoteFolder folder, const std::string& rawLine,
                     update::FileState state) override {
        // The new node is the last top-level row, so its index is the row count minus one.
        QTreeWidget* arvore = tree(folder);
        new QTreeWidgetItem(arvore, QStringList{visivel(rawLine)});
        fileState(folder, arvore->topLevelItemCount() - 1, state);
    }
    // The state image of a node; the number stays on the node for whoever reads it back.
    void fileState(update::RemoteFolder folder, int node, update::FileState state) override {
        QTreeWidget* arvore = tree(folder);
        QTreeWidgetItem* item = arvore ? arvore->topLevelItem(node) : nullptr;
        if (!item) {
            return;
        }
        // The FileState's numeric value doubles as the index into ImageList1.
        const int imagem = static_cast<int>(state);
        item->setIcon(0, janela_.ImageList1->icon(imagem));
        item->setData(0, Qt::UserRole, imagem);
    }
    void folderShown(update::RemoteFolder folder) override {
        if (QTreeWidget* arvore = tree(folder)) {
            repinta(arvore);
        }
    }
    void currentFile(const std::string& printableName) override {
        // A new file means any retry in progress has ended.
        janela_.emNovaTentativa = false;
        janela_.Label3->setText(visivel(printableName));
    }
    void transferSize(std::uint32_t bytesToTransfer) override {
        // Kept on the window, where ftpupdateWork and ftpupdateWorkEnd read it to compute the
        // gauge and the final count.
        janela_.BytesToTransfer = bytesToTransfer;
    }
    void launcherStepBegins() override {
        // Saved so launcherStepEnds can put the earlier status text back.
        statusAnterior_ = janela_.StatusBar1->text();
        janela_.StatusBar1->setText(utf8(ui::texts::atualizandoTarvEmpresa));
        deixaPintar();
    }
    void launcherStepEnds() override {
        janela_.StatusBar1->setText(statusAnterior_);
        deixaPintar();
    }
    void namesRefused(const std::vector<std::string>& printableNames) override {
        ui::showInformation(utf8(ui::texts::nomeInvalido) + juntaNomes(printableNames));
    }
    // In Portuguese, with the library's text as detail.
    void fileFailed(const std::string& printableName, const std::string& errorText) override {
        ui::showInformation(utf8(ui::texts::baixaFalhou) + visivel(printableName) +
                            utf8(ui::texts::baixaFalhouFim) + utf8(ui::texts::detalhe) +
                            ui::errorText(errorText.substr(0, maxVisivel).c_str()));
    }
    void folderUnusable(const std::string& folder) override {
        ui::showInformation(utf8(ui::texts::pastaInacessivel) + local8(folder) +
                            utf8(ui::texts::pastaInacessivelFim));
    }
    void connectionLost(net::FtpLoss loss, const std::string& lossText,
                        int noDataTimeoutSeconds) override {
        const QString detalhe = utf8(ui::texts::detalhe) + ui::errorText(lossText.c_str());
        // Unreachable and ListingTooLarge each get their own message with the library's detail;
        // every other loss is reported as a lost connection with the no-data timeout in seconds
        // and without the detail.
        switch (loss) {
        case net::FtpLoss::Unreachable:
            ui::showInformation(utf8(ui::texts::servidorInacessivel) + detalhe);
            break;
        case net::FtpLoss::ListingTooLarge:
            ui::showInformation(utf8(ui::texts::listagemGrandeDemais) + detalhe);
            break;
        default:
            ui::showInformation(utf8(ui::texts::conexaoPerdida) +
                                QString::number(noDataTimeoutSeconds) +
                                utf8(ui::texts::conexaoPerdidaFim));
            break;
        }
    }
    void transferCut(const update::TransferCut& cut) override {
        // Remembered for the countdown text in pauseBeforeRetry.
        corte_ = cut.file;
        janela_.emNovaTentativa = true;
        // With no pause there is no countdown, so the "continuing" text is shown here at once.
        if (cut.pauseSeconds == 0) {
            janela_.StatusBar1->setText(utf8(ui::texts::conexaoInterrompida) + visivel(corte_) +
                                        utf8(ui::texts::continuando));
            deixaPintar();
        }
    }
    // The status line counts the seconds down; the window paints and takes a close meanwhile.
    bool pauseBeforeRetry(int milliseconds) override {
        // Returns true after the full pause, or false as soon as a close is requested.
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        long long mostrado = -1;
        for (;;) {
            const auto falta = fim - std::chrono::steady_clock::now();
            if (janela_.fechamentoPedido || falta <= std::chrono::steady_clock::duration::zero()) {
                break;
            }
            // Rounded up, so a pause of 2500 ms shows 3, then 2, then 1, and the label is
            // rewritten only when that number changes.
            const long long segundos = std::chrono::ceil<std::chrono::seconds>(falta).count();
            if (segundos != mostrado) {
                mostrado = segundos;
                janela_.StatusBar1->setText(utf8(ui::texts::conexaoInterrompida) + visivel(corte_) +
                                            utf8(ui::texts::novaTentativaEm) +
                                            QString::number(segundos) +
                                            utf8(ui::texts::novaTentativaFim));
            }
            // Events are handled for at most 50 ms, then the thread sleeps 20 ms, so a close
            // request is noticed within about 70 ms.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return !janela_.fechamentoPedido;
    }
    void transferResumed(const std::string&, std::int64_t, std::int64_t) override {}
    void partKept(const std::string&, std::int64_t) override {}
    void wait(int milliseconds) override { ui::espera(milliseconds); }
    void keepResponsive() override { deixaPintar(); }
    // With no script panel there are no scripts to run, and that counts as done; otherwise the
    // panel is shown modally and the result comes from scriptsConcluidos.
    bool runScripts() override {
        if (!aguarde) {
            return true;
        }
        mostraModal(aguarde.data());
        return janela_.scriptsConcluidos();
    }
    void runEnds(update::FileUpdateOutcome outcome) override {
        janela_.emNovaTentativa = false;
        // Leaves the gauge at 0 in a 0..100 range and shows it in place of ProgressBar1, as
        // ftpupdateStatus does on a disconnect.
        janela_.Gauge1->setRange(0, 100);
        janela_.Gauge1->setValue(0);
        janela_.ProgressBar1->setVisible(false);
        janela_.Gauge1->setVisible(true);
        repinta(janela_.Gauge1);

        // Any outcome other than Success shows the errors text.
        janela_.lblstatus->setText(utf8(outcome == update::FileUpdateOutcome::Success
                                            ? ui::texts::atualizacaoComSucesso
                                            : ui::texts::atualizacaoComErros));
        janela_.lblcontador->clear();
        janela_.Label3->clear();
    }

  private:
    // The tree (none for the launcher's folder) and the hidden text box of a remote folder.
    struct Controles {
        QTreeWidget* arvore;
        QPlainTextEdit* memo;
    };
    // Each folder maps to its tree and hidden text box; the launcher's folder has a text box but
    // no tree.
    Controles controles(update::RemoteFolder folder) const {
        switch (folder) {
        case update::RemoteFolder::Root:
            return {janela_.TreeView1, janela_.Memo1};
        case update::RemoteFolder::Dlls:
            return {janela_.TreeView2, janela_.Memo2};
        case update::RemoteFolder::Nfe:
            return {janela_.TreeView3, janela_.Memo3};
        case update::RemoteFolder::Launcher:
            break;
        }
        return {nullptr, janela_.Memo4};
    }
    QTreeWidget* tree(update::RemoteFolder folder) const { return controles(folder).arvore; }
    QPlainTextEdit* memo(update::RemoteFolder folder) const { return controles(folder).memo; }

    Tfrmdaltraupdate& janela_;
    // Set by launcherStepBegins.
    QString statusAnterior_;
    // The file of the last cut transfer, set by transferCut.
    std::string corte_;
};

} // namespace

void Tfrmdaltraupdate::ATUALIZA_ARQUIVOS() {
    JanelaDaExecucao janela(*this);
    // The run talks to the window through this logging layer.
    update::LoggingFileUpdateUi registrada(janela);
    // The password is fetched only when the run asks for it, and senhaFtp throws if there is no
    // script panel.
    update::FileUpdateRun execucao(registrada, ftpupdate, arq_tarvempr, [this](bool segundaSenha) {
        return senhaFtp(*this, segundaSenha);
    });
    const update::FileUpdateResult resultado = execucao.run();
    // Only the two outcomes that stop the run here are logged as errors with their detail.
    if (resultado.outcome == update::FileUpdateOutcome::NotConnected ||
        resultado.outcome == update::FileUpdateOutcome::Refused) {
        runlog::error(std::string("Resultado: ") + update::outcomeText(resultado.outcome) + ": " +
                      resultado.detail);
    }
    switch (resultado.outcome) {
    case update::FileUpdateOutcome::NotConnected:
        ui::showMessage(utf8(ui::texts::conexaoFtpFalhou) + local8(resultado.detail));
        // encerraPrograma never returns, so this case does not fall through into Refused.
        ui::encerraPrograma(2);
    case update::FileUpdateOutcome::Refused: {
        // Reported in Portuguese with the library's text as detail.
        const QString texto = utf8(ui::texts::falhaFtp) + utf8(ui::texts::detalhe) +
                              ui::errorText(resultado.detail.c_str());
        // Thrown to the caller as UTF-8 text; every other outcome returns normally, its status
        // already shown by runEnds.
        throw util::Failure(texto.toUtf8().toStdString());
    }
    default:
        break;
    }
}
