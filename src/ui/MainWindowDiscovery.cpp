// Installation discovery as the main window shows it: the messages and the wait cursor while it
// runs, then its outcome as buttons, status bar, database list and the deferred close.
#include "ui/MainWindow.h"

#include "scripts/ScriptConnections.h"
#include "scripts/ScriptTexts.h"
#include "ui/CursorDeEspera.h"
#include "ui/DiscoveryTexts.h"
#include "ui/MessageBoxes.h"
#include "ui/ScriptPanel.h"
#include "ui/widgets/PanelStatusBar.h"
#include "update/DiscoveryLog.h"
#include "update/DiscoveryStatusText.h"
#include "update/InstallationDiscovery.h"

#include <QListWidgetItem>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Texts read from files and databases are in the system's code page.
QString local(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

class DiscoveryMessages : public update::DiscoveryUi {
  public:
    explicit DiscoveryMessages(Tfrmdaltraupdate& window) : window_(window) {}

    // Each beginWait pushes its own wait cursor and each endWait drops the newest one, so nested
    // waits keep the cursor until the outermost wait ends; the calls must come in pairs.
    void beginWait() override { cursors_.push_back(std::make_unique<ui::CursorDeEspera>()); }
    void endWait() override { cursors_.pop_back(); }
    void engineError(const std::string& text) override {
        ui::showMessage(ui::errorText(text.c_str()));
    }
    void aliasNotFound(const std::string& alias) override {
        ui::showMessage(utf8(ui::texts::aliasPrefixo) + local(alias) +
                        utf8(ui::texts::aliasNaoEncontrado));
    }
    void launcherMissing() override { ui::showMessage(utf8(ui::texts::semTarvEmpr)); }
    void sysInfoMissingIn(const std::string& folder) override {
        ui::showMessage(utf8(ui::texts::naoExisteArquivo) + local(folder) +
                        utf8(ui::texts::naoExisteArquivoFim));
    }
    void firebirdClientMissing() override {
        ui::showMessage(QString::fromUtf8(scripts::texts::kFirebirdClientMissing));
    }
    void scriptServerUnreachable() override { ui::showMessage(utf8(ui::texts::semMysql)); }
    void databaseFileMissing(const std::string& line, const std::string& location) override {
        ui::showMessage(utf8(ui::texts::aliasPrefixo) + local(line) +
                        utf8(ui::texts::aliasEncontradoMas) + local(location) +
                        utf8(ui::texts::arquivoNaoEncontrado));
    }

    void updateDisabled() override { window_.Button1->setEnabled(false); }
    // Rebuilds the list from scratch, one unchecked checkable item per line, in the order given,
    // so the indexes passed to lineMarked are positions in this vector.
    void databasesListed(const std::vector<std::string>& lines) override {
        QListWidget& list = *window_.CheckListBox1;
        list.clear();
        for (const std::string& line : lines) {
            auto* item = new QListWidgetItem(local(line), &list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // The text as read, for whoever needs it byte for byte.
            item->setData(Qt::UserRole, QByteArray::fromStdString(line));
        }
    }
    void lineMarked(std::size_t index, bool ticked) override {
        // An index past the end of the list finds no item and is ignored.
        if (QListWidgetItem* item = window_.CheckListBox1->item(static_cast<int>(index))) {
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        }
    }

  private:
    Tfrmdaltraupdate& window_;
    // Owned here, so any wait cursor still pushed when discovery returns is removed with this
    // object at the end of descobreInstalacao.
    std::vector<std::unique_ptr<ui::CursorDeEspera>> cursors_;
};

} // namespace

void Tfrmdaltraupdate::descobreInstalacao() {
    // Cleared before a new discovery so that progress texts do not use a size left over from an
    // earlier transfer.
    BytesToTransfer = 0;

    // Lives only for this call; discovery reports through it while it runs, and every effect on
    // the window after that comes from the outcome below.
    DiscoveryMessages messages(*this);
    const update::DiscoveryOutcome outcome =
        update::discoverInstallation(messages, Database1, scriptConnections());
    // The outcome is logged before any of its parts are applied to the window.
    update::logDiscoveryOutcome(outcome);

    using Ending = update::DiscoveryOutcome::Ending;
    if (outcome.dllFolder) {
        PEGA_DIR_DLL = *outcome.dllFolder;
    }
    if (outcome.startFolder) {
        path_inicio = *outcome.startFolder;
    }
    if (outcome.scriptConnectionsReady) {
        // The script panel is created with this window as its Qt parent, and only when discovery
        // reports the script connections as ready; senhaFtp and runScripts rely on it existing.
        aguarde = new Taguarde(this, scriptConnections());
    }
    // When the status has no text, the status bar keeps whatever it already showed.
    if (const char* status = update::discoveryStatusText(outcome.status)) {
        StatusBar1->setText(utf8(status));
    }

    switch (outcome.ending) {
    case Ending::Ready:
        Button1->setFocus();
        break;
    case Ending::DeferredClose:
        // The close is left to Timer2's handler.
        Timer2->start();
        break;
    case Ending::CloseAtOnce:
        // Closed once the show step is over, so that the window is not closed while it is still
        // being shown.
        QTimer::singleShot(0, this, [this] { close(); });
        break;
    case Ending::Failed:
        // The error text is read as UTF-8 when valid, otherwise in the system code page, as
        // errorText does.
        ui::showErrorReport(ui::errorText(outcome.error.c_str()));
        break;
    case Ending::NothingToUpdate:
        break;
    }
}
