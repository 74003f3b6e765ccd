#include "ui/MessageBoxes.h"

#include "ui/Texts.h"

#include <QMessageBox>

namespace shell {

namespace {

// Modal boxes centred on the screen, waiting for the user.
class ScreenMessageBoxes : public MessageBoxes {
  public:
    void plainBox(const QString& text) override { show(QMessageBox::NoIcon, text); }
    void informationBox(const QString& text) override { show(QMessageBox::Information, text); }
    void errorReportBox(const QString& text) override { show(QMessageBox::Critical, text); }

  private:
    static void show(QMessageBox::Icon icon, const QString& text) {
        QMessageBox box(icon, QString::fromUtf8(texts::tituloAplicacao), text, QMessageBox::Ok);
        box.exec();
    }
};

MessageBoxes* installed = nullptr;

} // namespace

MessageBoxes& messageBoxes() {
    static ScreenMessageBoxes onScreen;
    return installed ? *installed : onScreen;
}

void setMessageBoxes(MessageBoxes* boxes) {
    installed = boxes;
}

} // namespace shell
