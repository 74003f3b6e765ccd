/*
 * Draws the program's button glyphs, state balls and icon in code, with no image files. Every
 * picture is painted through `drawn`, which makes a transparent pixmap at twice the pixel count
 * with a device pixel ratio of 2, so the painting lambdas work in logical units. Button glyphs
 * also go through `glyph`, which adds a faded grey copy as the QIcon's Disabled pixmap. Arrow
 * shapes come from `rightArrow` and are mirrored or rotated with a QTransform where another
 * direction is needed.
 */
#include "ui/widgets/Glyphs.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <QtMath>

#include <cmath>
#include <functional>

namespace ui {

namespace {

// The logical size of every button glyph; the drawing lambdas place their shapes in this 20 x 20
// space.
constexpr int glyphSize = 20;
// Pictures are drawn at twice their size so that they stay sharp on high-density screens.
constexpr qreal scale = 2.0;

const QColor greenLight(120, 220, 90);
const QColor greenDark(20, 120, 30);
const QColor redLight(240, 90, 70);
const QColor redDark(150, 20, 15);

QPixmap drawn(int size, const std::function<void(QPainter&)>& draw) {
    // For size 20 the pixmap is 40 x 40 pixels; the ratio set next makes the painter still address
    // it as 20 x 20.
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return pixmap;
}

// The normal pixmap and the disabled one are each painted by a separate call to `draw`.
QIcon glyph(const std::function<void(QPainter&)>& draw) {
    QIcon icon(drawn(glyphSize, draw));
    // A disabled button shows its glyph greyed out, as the user expects.
    const QImage grey = drawn(glyphSize, draw).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage faded = grey;
    for (int y = 0; y < faded.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const int g = qGray(line[x]);
            // Grey values are squeezed into 150..235: black (0) becomes 150 and white (255)
            // becomes 235, while alpha is halved, so an opaque pixel ends at 127.
            const int mixed = 150 + g / 3;
            line[x] = qRgba(mixed, mixed, mixed, qAlpha(line[x]) / 2);
        }
    }
    QPixmap disabled = QPixmap::fromImage(faded);
    disabled.setDevicePixelRatio(scale);
    icon.addPixmap(disabled, QIcon::Disabled);
    return icon;
}

// Only the y values matter; the gradient is vertical, so shapes are lighter at `top` and darker at
// `bottom`.
QBrush verticalShade(qreal top, qreal bottom, const QColor& light, const QColor& dark) {
    QLinearGradient shade(0, top, 0, bottom);
    shade.setColorAt(0, light);
    shade.setColorAt(1, dark);
    return shade;
}

// Closed outline of an arrow pointing right, its tip at (tipX, midY).
QPainterPath rightArrow(qreal left, qreal tipX, qreal midY, qreal shaft, qreal head,
                        qreal headLength) {
    QPainterPath arrow;
    // Example: rightArrow(2, 18.5, 10, 7, 15, 8) has its neck at x 10.5, a shaft from y 6.5 to
    // 13.5 and a head from y 2.5 to 17.5.
    const qreal neck = tipX - headLength;
    arrow.moveTo(left, midY - shaft / 2);
    arrow.lineTo(neck, midY - shaft / 2);
    arrow.lineTo(neck, midY - head / 2);
    arrow.lineTo(tipX, midY);
    arrow.lineTo(neck, midY + head / 2);
    arrow.lineTo(neck, midY + shaft / 2);
    arrow.lineTo(left, midY + shaft / 2);
    arrow.closeSubpath();
    return arrow;
}

// One curved arrow of the update glyph: an arc of a ring with an arrow head at its end.
void drawRingArrow(QPainter& painter, qreal startAngle) {
    const QPointF centre(10, 10);
    const qreal outer = 8.5;
    const qreal inner = 5.0;
    const qreal sweep = 130;
    QPainterPath ring;
    // Qt measures angles in degrees counter-clockwise from three o'clock. The path runs along the
    // outer circle by `sweep`, then back along the inner circle, giving a 3.5-unit-wide band.
    ring.arcMoveTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer),
                   startAngle);
    ring.arcTo(QRectF(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer), startAngle,
               sweep);
    ring.arcTo(QRectF(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner),
               startAngle + sweep, -sweep);
    ring.closeSubpath();

    // Arrow head at the leading end of the arc, pointing along it.
    const qreal end = qDegreesToRadians(startAngle + sweep);
    const qreal mid = (outer + inner) / 2;
    const QPointF base(centre.x() + mid * std::cos(end), centre.y() - mid * std::sin(end));
    const QPointF radial(std::cos(end), -std::sin(end));
    const QPointF along(-std::sin(end), -std::cos(end));
    QPainterPath head;
    // The head is a triangle: its base spans 4.2 units each side of the ring's middle radius, and
    // its point lies 4.6 units ahead along the arc.
    head.moveTo(base + radial * 4.2);
    head.lineTo(base - radial * 4.2);
    head.lineTo(base + along * 4.6);
    head.closeSubpath();

    // Uniting the two shapes lets the outline go round both as one, with no seam where the head
    // meets the ring.
    const QPainterPath whole = ring.united(head);
    painter.setPen(QPen(greenDark, 0.9));
    painter.setBrush(verticalShade(1, 19, greenLight, greenDark));
    painter.drawPath(whole);
}

} // namespace

QIcon glyphAtualizar() {
    return glyph([](QPainter& painter) {
        // Starts 180 degrees apart: each arc covers 130 degrees, leaving a 50-degree gap before
        // the next arc's tail.
        drawRingArrow(painter, 20);
        drawRingArrow(painter, 200);
    });
}

QIcon glyphContinuar() {
    return glyph([](QPainter& painter) {
        const QPainterPath arrow = rightArrow(2, 18.5, 10, 7, 15, 8);
        painter.setPen(QPen(greenDark, 1.0));
        painter.setBrush(verticalShade(2, 18, greenLight, greenDark));
        painter.drawPath(arrow);
        painter.setPen(QPen(QColor(255, 255, 255, 140), 1.0));
        // A faint white line just under the shaft's top edge (6.5) acts as a highlight.
        painter.drawLine(QPointF(3, 7.3), QPointF(10, 7.3));
    });
}

QIcon glyphConfirmar() {
    return glyph([](QPainter& painter) {
        QPainterPath tick;
        tick.moveTo(2.5, 10.5);
        tick.lineTo(7.5, 15.5);
        tick.lineTo(17.5, 4);
        // The tick is stroked twice, 5 wide in dark green and then 3 wide in light green, leaving
        // a 1-unit dark rim on each side.
        QPen outline(greenDark, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(tick, outline);
        QPen face(greenLight, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(tick, face);
    });
}

QIcon glyphSair() {
    return glyph([](QPainter& painter) {
        // Door frame and the door swung open towards the viewer.
        painter.setPen(QPen(QColor(90, 60, 30), 1.0));
        painter.setBrush(QColor(60, 45, 35));
        // The frame spans x 8.5..17.5 and y 1.5..18.5; the door shares its left edge as the hinge
        // and widens towards the viewer.
        painter.drawRect(QRectF(8.5, 1.5, 9, 17));
        QPainterPath door;
        door.moveTo(8.5, 1.5);
        door.lineTo(13.5, 3.5);
        door.lineTo(13.5, 19);
        door.lineTo(8.5, 18.5);
        door.closeSubpath();
        painter.setBrush(verticalShade(1, 19, QColor(214, 160, 95), QColor(140, 90, 40)));
        painter.drawPath(door);
        painter.setBrush(QColor(250, 220, 120));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(12.3, 10.5), 0.9, 0.9);

        // Red arrow leaving to the left.
        QPainterPath arrow = rightArrow(0, 9, 10, 4, 9, 4.5);
        QTransform mirror;
        mirror.translate(9.5, 0);
        mirror.scale(-1, 1);
        arrow = mirror.map(arrow);
        painter.setPen(QPen(redDark, 0.9));
        painter.setBrush(verticalShade(5, 15, redLight, redDark));
        painter.drawPath(arrow);
    });
}

QPixmap stateBall(const QColor& colour, int size) {
    return drawn(size, [&](QPainter& painter) {
        // The 1-unit margin keeps the 0.8-wide outline inside the pixmap.
        const qreal r = size / 2.0 - 1.0;
        const QPointF centre(size / 2.0, size / 2.0);
        // The focal point up and to the left of the centre puts the light part of the ball there.
        QRadialGradient body(centre, r, centre - QPointF(r * 0.35, r * 0.4));
        body.setColorAt(0.0, colour.lighter(175));
        body.setColorAt(0.55, colour);
        body.setColorAt(1.0, colour.darker(190));
        painter.setPen(QPen(colour.darker(230), 0.8));
        painter.setBrush(body);
        painter.drawEllipse(centre, r, r);

        // Highlight of the light falling from the upper left.
        QRadialGradient shine(centre - QPointF(r * 0.3, r * 0.42), r * 0.5);
        shine.setColorAt(0.0, QColor(255, 255, 255, 220));
        shine.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shine);
        painter.drawEllipse(centre - QPointF(r * 0.3, r * 0.42), r * 0.5, r * 0.38);
    });
}

QPixmap programIcon(int size) {
    return drawn(size, [&](QPainter& painter) {
        // The icon is drawn in a 48-unit space and scaled to `size`.
        painter.scale(size / 48.0, size / 48.0);
        // Monitor.
        painter.setPen(QPen(QColor(40, 50, 70), 1.2));
        painter.setBrush(verticalShade(4, 36, QColor(110, 120, 140), QColor(45, 52, 68)));
        painter.drawRoundedRect(QRectF(2, 4, 44, 32), 3, 3);
        painter.setBrush(verticalShade(7, 32, QColor(70, 150, 225), QColor(16, 62, 130)));
        painter.setPen(Qt::NoPen);
        painter.drawRect(QRectF(5, 7, 38, 25));
        // Stand.
        painter.setBrush(verticalShade(36, 46, QColor(130, 138, 155), QColor(55, 60, 75)));
        QPainterPath stand;
        stand.moveTo(19, 36);
        stand.lineTo(29, 36);
        stand.lineTo(32, 43);
        stand.lineTo(16, 43);
        stand.closeSubpath();
        painter.drawPath(stand);
        painter.drawRoundedRect(QRectF(11, 42.5, 26, 3.5), 1.5, 1.5);
        // Update arrow on the screen, pointing down into the machine.
        QPainterPath arrow = rightArrow(0, 20, 0, 7, 16, 8);
        QTransform down;
        down.translate(24, 9);
        down.rotate(90);
        arrow = down.map(arrow);
        painter.setPen(QPen(greenDark, 1.0));
        painter.setBrush(verticalShade(9, 29, greenLight, greenDark));
        painter.drawPath(arrow);
        // Reflection across the top of the screen.
        QLinearGradient glare(0, 7, 0, 20);
        glare.setColorAt(0, QColor(255, 255, 255, 90));
        glare.setColorAt(1, QColor(255, 255, 255, 0));
        painter.setBrush(glare);
        painter.setPen(Qt::NoPen);
        QPainterPath band;
        band.moveTo(5, 7);
        band.lineTo(43, 7);
        band.lineTo(43, 13);
        // The lower edge of the glare curves through the control point (24, 20), so it dips in the
        // middle.
        band.quadTo(24, 20, 5, 17);
        band.closeSubpath();
        painter.drawPath(band);
    });
}

} // namespace ui
