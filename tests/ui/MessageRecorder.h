// Answers every message box at once and keeps what it was asked to show.
#pragma once

#include "shell/Messages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class BoxKind { Message, Information, ErrorReport };

struct ShownBox {
    BoxKind kind;
    QString text;
};

// Installs itself as the global message sink for its lifetime and removes it on destruction.
// Copying is deleted so no second owner can clear the sink.
class MessageRecorder : public shell::MessageBoxes {
  public:
    MessageRecorder() { shell::setMessageBoxes(this); }
    ~MessageRecorder() override { shell::setMessageBoxes(nullptr); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void message(const QString& text) override {
        // The hook runs before the text is recorded, so it sees `shown` without the current
        // message.
        if (onMessage) {
            onMessage();
        }
        shown.push_back({BoxKind::Message, text});
    }
    void information(const QString& text) override {
        shown.push_back({BoxKind::Information, text});
    }
    void errorReport(const QString& text) override {
        shown.push_back({BoxKind::ErrorReport, text});
    }

    // Keeps arrival order, filtered to one kind; the list is empty if no box of that kind came.
    QStringList texts(BoxKind kind) const {
        QStringList result;
        for (const ShownBox& box : shown) {
            if (box.kind == kind) {
                result << box.text;
            }
        }
        return result;
    }

    std::vector<ShownBox> shown;
    std::function<void()> onMessage; // called as each plain message comes
};
