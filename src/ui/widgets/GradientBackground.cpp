/*
 * A widget that fills its whole rectangle with a top-to-bottom gradient made from the stored
 * stops. It can also lay a translucent white band over the upper part, fading out towards 42% of
 * the height.
 */
#include "ui/widgets/GradientBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ui {

GradientBackground::GradientBackground(const QGradientStops& stops, bool sheen, QWidget* parent)
    : QWidget(parent), stops_(stops), sheen_(sheen) {
    // The background is not erased first, because paintEvent always fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = rect();
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setStops(stops_);
    painter.fillRect(area, fill);

    if (sheen_) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath band;
        band.moveTo(area.topLeft());
        band.lineTo(area.topRight());
        // For height 100, the band's lower edge falls to 22 at the right, then curves through
        // controls at 42 and 18 to 38 at the left.
        band.lineTo(area.right(), area.height() * 0.22);
        band.cubicTo(area.width() * 0.65, area.height() * 0.42, area.width() * 0.35,
                     area.height() * 0.18, area.left(), area.height() * 0.38);
        band.closeSubpath();
        QLinearGradient light(area.topLeft(), QPointF(area.left(), area.height() * 0.42));
        light.setColorAt(0.0, QColor(255, 255, 255, 60));
        light.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.fillPath(band, light);
    }
}

} // namespace ui
