#include "ui/EntrySequence.h"

#include "runlog/RunLog.h"
#include "ui/ConfirmationWindow.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/Texts.h"

#include <QApplication>

#include <memory>
#include <string>

int ui::Dodevuri_rodova(int argc, char** argv, bool sozinho) {
    QApplication application(argc, argv);
    if (!sozinho) {
        QApplication::setApplicationName(QString::fromUtf8(ui::texts::tituloAplicacao));
        runlog::error("Outra cópia do DaltraUpdate já está aberta nesta instalação");
        ui::showMessage(QString::fromUtf8(ui::texts::outraCopiaAberta));
        runlog::info("Fim: código de saída " + std::to_string(ui::kOutraCopiaExitCode));
        return ui::kOutraCopiaExitCode;
    }
    const int code = ui::executaSequencia();
    runlog::info("Fim: código de saída " + std::to_string(code));
    return code;
}

int ui::executaSequencia(const std::function<Tfrmdaltraupdate*()>& criaPrincipal) {
    QApplication::setApplicationName(QString::fromUtf8(ui::texts::tituloAplicacao));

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
