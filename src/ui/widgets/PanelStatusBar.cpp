/*
 * A status bar without a size grip holding one label, "Panel0", which stretches across the bar
 * with 4-pixel side margins.
 */
#include "ui/widgets/PanelStatusBar.h"

namespace ui {

PanelStatusBar::PanelStatusBar(QWidget* parent) : QStatusBar(parent), panel_(new QLabel(this)) {
    panel_->setObjectName(QStringLiteral("Panel0"));
    panel_->setContentsMargins(4, 0, 4, 0);
    addWidget(panel_, 1);
    setSizeGripEnabled(false);
}

} // namespace ui
