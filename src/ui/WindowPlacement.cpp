/*
 * Centres a window, frame included, in the free area of its screen; a window without a screen is
 * left where it is.
 */
#include "ui/WindowPlacement.h"

#include <QScreen>

namespace ui {

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) {
        return;
    }
    const QRect free = screen->availableGeometry();
    const QSize outer = window->frameGeometry().size();
    window->move(free.x() + (free.width() - outer.width()) / 2,
                 free.y() + (free.height() - outer.height()) / 2);
}

} // namespace ui
