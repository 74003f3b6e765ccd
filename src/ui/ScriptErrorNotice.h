// Script-error notice: tells the user that a script failed and which saved file holds it.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace ui {
class RaisedLabel;
}

class TForm2 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    // The caller replaces its text with the name of the saved script file before showing.
    QLabel* Label1;
    QPushButton* Button3;
    ui::RaisedLabel* lblAviso;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Button3Click();
};
