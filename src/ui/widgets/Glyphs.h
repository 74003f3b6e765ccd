// Pictures drawn by the program itself: button glyphs, state balls and the program icon.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace ui {

// Button glyphs, 20 x 20.
QIcon glyphAtualizar(); // two green arrows chasing each other round a circle
QIcon glyphContinuar(); // green arrow pointing right
QIcon glyphConfirmar(); // green tick
QIcon glyphSair();      // open door with a red arrow leaving through it

// Shiny ball in `colour`, `size` x `size`.
QPixmap stateBall(const QColor& colour, int size = 16);

// The program's icon: a monitor with a green update arrow, `size` x `size`.
QPixmap programIcon(int size);

} // namespace ui
