// The picture at the left of the download window, drawn by the program itself.
#pragma once

#include <QPixmap>

namespace ui {

// A blue globe with a green arrow pointing down into a tray, `size` x `size`.
QPixmap downloadPicture(int size);

} // namespace ui
