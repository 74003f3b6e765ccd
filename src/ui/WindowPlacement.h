// Placement and border of the program's fixed-size windows.
#pragma once

#include <QWidget>

namespace ui {

// Moves the window so that it sits in the middle of its screen's free area.
void centreOnScreen(QWidget* window);

} // namespace ui
