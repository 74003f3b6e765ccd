#include "ui/CursorDeEspera.h"

#include <QCursor>
#include <QGuiApplication>

#include <atomic>

namespace {

std::atomic<int> contagem{0};

} // namespace

CursorDeEspera::CursorDeEspera() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++contagem;
}

CursorDeEspera::~CursorDeEspera() {
    --contagem;
    QGuiApplication::restoreOverrideCursor();
}

int CursorDeEspera::ativos() {
    return contagem.load();
}
