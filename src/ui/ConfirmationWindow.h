// Pre-update confirmation: the user confirms that the suite's other programs are closed. While a
// saved script-error report lies in the start folder it shows the script-error notice instead.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace ui {
class RaisedLabel;
}
class TForm2;

class TForm1 : public QDialog {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);

    // 1 once the user has confirmed with "Continuar"; read by the entry sequence after closing.
    int confirmacao = 0;

    ui::RaisedLabel* lblAviso;
    QCheckBox* CheckBox1;
    QLabel* lblConfirmacao;
    QPushButton* BitBtn1;
    QPushButton* Button3;
    QTimer* Timer1;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void CheckBox1Click();
    void BitBtn1Click();
    void Button3Click();
    void Timer1Timer();

    bool verificado_ = false;
    // The notice prepared by the start-up check, shown when Timer1 fires.
    QPointer<TForm2> avisoErro_;
};
