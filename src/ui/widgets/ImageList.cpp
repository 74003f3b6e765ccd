/*
 * Builds the five state balls in a fixed order; controls pick them by index, so changing the order
 * changes which state shows which colour.
 */
#include "ui/widgets/ImageList.h"

#include "ui/widgets/Glyphs.h"

namespace ui {

ImageList* createStateImages(QObject* parent) {
    auto* list = new ImageList(parent);
    list->add(stateBall(QColor(30, 140, 50)));
    list->add(stateBall(QColor(60, 200, 60)));
    list->add(stateBall(QColor(40, 110, 230)));
    list->add(stateBall(QColor(245, 170, 20)));
    list->add(stateBall(QColor(220, 35, 30)));
    return list;
}

} // namespace ui
