/*
 * Draws the caption as stacked copies of the same text and reports a height that depends on the
 * width, so a layout gives wrapped text the rows it needs. The constructor turns on
 * height-for-width in the size policy. setText asks for new geometry and repaints, while
 * setColours only repaints. Both size hints reuse heightForWidth at fixed widths.
 */
#include "ui/widgets/RaisedLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ui {

namespace {

// Measuring and painting share these flags, so the line breaks counted in heightForWidth are the
// ones drawn in paintEvent.
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

} // namespace

RaisedLabel::RaisedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RaisedLabel::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void RaisedLabel::setColours(const QColor& face, const QColor& light, const QColor& shadow) {
    face_ = face;
    light_ = light;
    shadow_ = shadow;
    update();
}

int RaisedLabel::depth() const {
    // The depth grows with the font: 28 px gives 2, 42 px gives 3, and any font under 42 px gives
    // the floor of 2.
    return std::max(2, fontInfo().pixelSize() / 14);
}

int RaisedLabel::heightForWidth(int width) const {
    // The text wraps inside the face, which is the width less the depth on each side. The max of 1
    // keeps a very narrow widget from giving a zero or negative width.
    const int inner = std::max(1, width - 2 * depth());
    // The 100000-pixel height leaves the measured rectangle unbounded downward, so its height is
    // the full wrapped text.
    const QRect needed = fontMetrics().boundingRect(QRect(0, 0, inner, 100000), textFlags, text_);
    return needed.height() + 2 * depth();
}

QSize RaisedLabel::sizeHint() const {
    const int width = 400;
    return {width, heightForWidth(width)};
}

QSize RaisedLabel::minimumSizeHint() const {
    return {100, heightForWidth(100)};
}

void RaisedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    const int d = depth();
    // The face is inset by the depth on every side, so the farthest shadow copy at (d, d) still
    // ends inside the widget.
    const QRect face = rect().adjusted(d, d, -d, -d);

    painter.setPen(shadow_);
    // Shadow copies go from the farthest offset in to offset 1, so the shadow forms a solid block.
    // The light edge goes on next, up and to the left, and the face is drawn last so that it
    // covers both.
    for (int step = d; step >= 1; --step) {
        painter.drawText(face.translated(step, step), textFlags, text_);
    }
    painter.setPen(light_);
    painter.drawText(face.translated(-1, -1), textFlags, text_);
    painter.setPen(face_);
    painter.drawText(face, textFlags, text_);
}

} // namespace ui
