/*
 * Sends a message text either to a receiver installed with setMessageReceiver or to a modal box
 * with an OK button. The receiver lives in a function-local static that is created on first use.
 */
#include "ui/ScriptPanelMessages.h"

#include <QMessageBox>
#include <QString>
#include <utility>

namespace scripts {

namespace {

MessageReceiver& installedReceiver() {
    static MessageReceiver receiver;
    return receiver;
}

} // namespace

void showMessage(const std::string& text) {
    // An empty std::function tests false, so installing one brings the on-screen box back.
    if (const MessageReceiver& receiver = installedReceiver()) {
        receiver(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("DaltraUpdate"),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

void setMessageReceiver(MessageReceiver receiver) {
    installedReceiver() = std::move(receiver);
}

} // namespace scripts
