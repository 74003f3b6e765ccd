/*
 * Each object shows the application-wide wait cursor while it lives and restores the previous
 * cursor when destroyed, keeping an atomic count of live objects.
 */
#include "ui/CursorDeEspera.h"

#include <QCursor>
#include <QGuiApplication>

#include <atomic>

namespace {

std::atomic<int> contagem{0};

} // namespace

ui::CursorDeEspera::CursorDeEspera() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++contagem;
}

ui::CursorDeEspera::~CursorDeEspera() {
    --contagem;
    QGuiApplication::restoreOverrideCursor();
}

int ui::CursorDeEspera::ativos() {
    return contagem.load();
}
