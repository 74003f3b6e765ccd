#include "shell/Dodevuri_rodova.h"

#include "shell/Unit1.h"
#include "shell/texts.h"
#include "shell/untfrmdaltraupdate.h"

#include <QApplication>

#include <memory>

int Dodevuri_rodova(int argc, char** argv) {
    QApplication application(argc, argv);
    return executaSequencia();
}

int executaSequencia(const std::function<Tfrmdaltraupdate*()>& criaPrincipal) {
    QApplication::setApplicationName(QString::fromUtf8(shell::texts::tituloAplicacao));

    // Created first, so that its creation step runs even when the user then leaves. It is never
    // closed here: destroying it at the end does not run its close step.
    std::unique_ptr<Tfrmdaltraupdate> principal(criaPrincipal ? criaPrincipal()
                                                              : new Tfrmdaltraupdate);
    frmdaltraupdate = principal.get();

    auto confirmacao = std::make_unique<TForm1>();
    confirmacao->exec();
    if (confirmacao->confirmacao != 1) {
        return 0;
    }
    confirmacao.reset();

    principal->show();
    return QApplication::exec();
}
