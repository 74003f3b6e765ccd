/*
 * Paints the download picture into a transparent square pixmap. Every coordinate is a fraction of
 * `size`, so the same drawing works at any size. The globe comes first, then the tray, then the
 * arrow on top, so the arrow overlaps the globe's lower right.
 */
#include "ui/widgets/DownloadPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ui {

QPixmap downloadPicture(int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // Globe: a shaded disc with two meridians and the equator.
    const QRectF globe(s * 0.08, s * 0.04, s * 0.66, s * 0.66);
    // The focal centre is shifted up and left of the disc's centre, so the light part of the
    // shading sits at the upper left; the radius is 0.7 of the globe's width.
    QRadialGradient sea(globe.center() - QPointF(s * 0.1, s * 0.12), globe.width() * 0.7);
    sea.setColorAt(0.0, QColor(150, 200, 255));
    sea.setColorAt(1.0, QColor(20, 70, 170));
    painter.setPen(QPen(QColor(15, 45, 110), s * 0.025));
    painter.setBrush(sea);
    painter.drawEllipse(globe);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(220, 235, 255, 170), s * 0.02));
    // Insetting the ellipse by 28% of the width on each side leaves a narrow ellipse whose sides
    // read as two meridians.
    painter.drawEllipse(globe.adjusted(globe.width() * 0.28, 0, -globe.width() * 0.28, 0));
    painter.drawLine(QPointF(globe.left(), globe.center().y()),
                     QPointF(globe.right(), globe.center().y()));
    painter.drawLine(QPointF(globe.center().x(), globe.top()),
                     QPointF(globe.center().x(), globe.bottom()));

    // Tray at the bottom right.
    painter.setPen(QPen(QColor(60, 60, 60), s * 0.05, Qt::SolidLine, Qt::RoundCap));
    QPainterPath tray;
    // The tray is an open U: for size 100 its walls run from y 78 to 94 at x 42 and 94, and it is
    // stroked without fill.
    tray.moveTo(s * 0.42, s * 0.78);
    tray.lineTo(s * 0.42, s * 0.94);
    tray.lineTo(s * 0.94, s * 0.94);
    tray.lineTo(s * 0.94, s * 0.78);
    painter.drawPath(tray);

    // Arrow pointing down into the tray.
    QLinearGradient green(QPointF(0, s * 0.4), QPointF(0, s * 0.9));
    green.setColorAt(0.0, QColor(120, 220, 90));
    green.setColorAt(1.0, QColor(20, 130, 30));
    QPainterPath arrow;
    arrow.moveTo(s * 0.60, s * 0.40);
    arrow.lineTo(s * 0.76, s * 0.40);
    arrow.lineTo(s * 0.76, s * 0.64);
    arrow.lineTo(s * 0.88, s * 0.64);
    // The tip at (0.68, 0.88) of `size` lies between the tray's walls and below their tops, so the
    // arrow points into the tray.
    arrow.lineTo(s * 0.68, s * 0.88);
    arrow.lineTo(s * 0.48, s * 0.64);
    arrow.lineTo(s * 0.60, s * 0.64);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(10, 80, 20), s * 0.02));
    painter.setBrush(green);
    painter.drawPath(arrow);
    return picture;
}

} // namespace ui
