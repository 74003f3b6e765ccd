// Every message box of the program goes through here, so that window tests can answer them
// without a user and see what was said.
#pragma once

#include <QString>
#include <QStringDecoder>

namespace ui {

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Plain message with an OK button, captioned with the application title.
    virtual void plainBox(const QString& text) = 0;
    // Information box with an OK button.
    virtual void informationBox(const QString& text) = 0;
    // The application's report of an error that nothing else handled.
    virtual void errorReportBox(const QString& text) = 0;
};

// The boxes in use: the installed ones, else real message boxes on screen.
MessageBoxes& messageBoxes();
// Installs `boxes` (not owned) in place of the boxes on screen; nullptr restores those.
void setMessageBoxes(MessageBoxes* boxes);

// The text of a failure: the program's own messages are UTF-8, while names and texts that come from
// the system are in its 8-bit code page (UTF-8 on Linux too, the ANSI code page on Windows). Valid
// UTF-8 is read as such, anything else in the system's code page.
inline QString errorText(const char* text) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(QByteArrayView(text));
    return utf8.hasError() ? QString::fromLocal8Bit(text) : decoded;
}

inline void showMessage(const QString& text) {
    messageBoxes().plainBox(text);
}
inline void showInformation(const QString& text) {
    messageBoxes().informationBox(text);
}
inline void showErrorReport(const QString& text) {
    messageBoxes().errorReportBox(text);
}

} // namespace ui
