#include "ui/MessageBoxes.h"

#include "ui/Texts.h"

#include <QMessageBox>

namespace ui {

namespace {

// Modal boxes centred on the screen, waiting for the user.
class ScreenMessageBoxes : public MessageBoxes {
  public:
    void plainBox(const QString& text) override { show(QMessageBox::NoIcon, text); }
    void informationBox(const QString& text) override { show(QMessageBox::Information, text); }
    void errorReportBox(const QString& text) override { show(QMessageBox::Critical, text); }

  private:
    static void show(QMessageBox::Icon icon, QString text) {
        // The program's texts break their lines with CR alone, which the system's own boxes on
        // Windows show as line breaks; a Qt label breaks lines only at LF.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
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

} // namespace ui
