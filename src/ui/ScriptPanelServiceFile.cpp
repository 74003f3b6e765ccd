// The user's side of the service-file step, which the script update runs after each database:
// plain message boxes and the download window, owned by the script-update window.
#include "ui/ScriptPanel.h"

#include "ui/DownloadWindow.h"
#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QLabel>

void Taguarde::mensagem(const std::string& text) {
    ui::showMessage(QString::fromStdString(text));
}

bool Taguarde::baixar(const std::string& nome, const std::string& url, const std::string& arq) {
    Taviso_download janela(this);
    janela.Label2->setText(QString::fromLocal8Bit(nome));
    janela.url = url;
    janela.arq = arq;
    janela.exec();
    return janela.baixou;
}

void Taguarde::processarMensagens() {
    QCoreApplication::processEvents();
}
