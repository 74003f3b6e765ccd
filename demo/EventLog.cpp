/*
 * Keeps an append-only log with one line per event: the kind, then tab-separated fields whose
 * tabs, carriage returns, newlines and backslashes are escaped, so no field can split a line. Each
 * write is flushed at once, and read parses a file back into events with the escaping undone.
 */
#include "EventLog.h"

#include <QFile>

namespace demo {

namespace {

// Tabs separate fields and newlines end events, so both are escaped inside a field.
QString escape(QString text) {
    // Backslashes are doubled first; replacing them later would double the backslashes that the
    // other escapes add.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

QString unescape(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone backslash at the end stays as it is. Any other escaped character stands for
        // itself, so "\\\\" reads back as one backslash.
        if (text[i] != QLatin1Char('\\') || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        const QChar next = text[++i];
        result += next == QLatin1Char('t')   ? QChar(u'\t')
                  : next == QLatin1Char('r') ? QChar(u'\r')
                  : next == QLatin1Char('n') ? QChar(u'\n')
                                             : next;
    }
    return result;
}

} // namespace

// If the file cannot be opened, file_ stays null and every write does nothing.
EventLog::EventLog(const QString& path)
    : file_(std::fopen(QFile::encodeName(path).constData(), "a")) {}

EventLog::~EventLog() {
    if (file_) {
        std::fclose(file_);
    }
}

void EventLog::write(const QString& kind, const QStringList& fields) {
    if (!file_) {
        return;
    }
    QString line = kind;
    for (const QString& field : fields) {
        line += QLatin1Char('\t') + escape(field);
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), file_);
    std::fflush(file_);
}

std::vector<Event> EventLog::read(const QString& path) {
    std::vector<Event> events;
    QFile file(path);
    // A missing or unreadable file gives an empty list.
    if (!file.open(QIODevice::ReadOnly)) {
        return events;
    }
    // Splitting at raw newlines is sound because fields hold only escaped ones; empty pieces, such
    // as the one after the last newline, are skipped.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        if (raw.isEmpty()) {
            continue;
        }
        QStringList parts = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        Event event{parts.takeFirst(), {}};
        for (const QString& part : parts) {
            event.fields << unescape(part);
        }
        events.push_back(std::move(event));
    }
    return events;
}

} // namespace demo
