// Status bar with one panel that always shows its text (a plain QStatusBar message would be
// cleared by tool tips and hover texts).
#pragma once

#include <QLabel>
#include <QStatusBar>

namespace ui {

class PanelStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit PanelStatusBar(QWidget* parent = nullptr);

    void setText(const QString& text) { panel_->setText(text); }
    QString text() const { return panel_->text(); }

  private:
    QLabel* panel_;
};

} // namespace ui
