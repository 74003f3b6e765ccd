// Background surface painted with a linear gradient; windows put their controls on it.
#pragma once

#include <QGradientStops>
#include <QWidget>

namespace ui {

class GradientBackground : public QWidget {
    Q_OBJECT
  public:
    // The gradient runs from the top edge to the bottom edge; `sheen` adds a soft light band
    // across the upper part, which keeps large dark surfaces from looking flat.
    explicit GradientBackground(const QGradientStops& stops, bool sheen = false,
                                QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QGradientStops stops_;
    bool sheen_;
};

} // namespace ui
