/*
 * Connects the service-file distribution to this window: serviceFileStep hands both connections
 * and a user adapter to servicoArquivo. The adapter shows plain message boxes, downloads through a
 * modal Taviso_download window, and keeps the window painting through processEvents.
 */
#include "scripts/uAguarde.h"

#include "download/Uaviso_download.h"
#include "scripts/ServiceFileStep.h"
#include "scripts/uAguardeMessages.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// The user's side of the service-file step: plain message boxes and the download window, owned
// by the script-update window.
class AguardeServiceFileUser : public scripts::ServiceFileUser {
  public:
    explicit AguardeServiceFileUser(QWidget* owner) : owner_(owner) {}

    void mensagem(const std::string& text) override { scripts::showMessage(text); }

    // Blocks in exec until the download window closes; the result is whatever baixou holds at that
    // moment.
    bool baixar(const std::string& nome, const std::string& url, const std::string& arq) override {
        Taviso_download janela(owner_);
        janela.Label2->setText(QString::fromLocal8Bit(nome));
        janela.url = url;
        janela.arq = arq;
        janela.exec();
        return janela.baixou;
    }

    void processarMensagens() override { QCoreApplication::processEvents(); }

  private:
    QWidget* owner_;
};

} // namespace

void Taguarde::serviceFileStep() {
    AguardeServiceFileUser user(this);
    scripts::servicoArquivo(IBDatabase1, Database1, user);
}
