// Caption in raised three-dimensional lettering: each line is drawn in a light edge, a dark
// shadow and then the face colour, centred and word-wrapped over the widget's width.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace ui {

class RaisedLabel : public QWidget {
    Q_OBJECT
  public:
    explicit RaisedLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    void setColours(const QColor& face, const QColor& light, const QColor& shadow);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // How far the shadow reaches below and to the right of the face, in pixels.
    int depth() const;

    QString text_;
    QColor face_{255, 224, 102};
    QColor light_{255, 255, 255, 190};
    QColor shadow_{0, 0, 0, 210};
};

} // namespace ui
