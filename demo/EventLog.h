// What the window driver saw, one line per event, written and flushed as it happens: the
// updater may end its own process at any moment (a failing script ends it with exit code 2),
// and whatever was seen until then must still reach the report.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace demo {

struct Event {
    QString kind; // window, picture, message, notice, outcome, status, stuck, timeout
    QStringList fields;
};

class EventLog {
  public:
    explicit EventLog(const QString& path);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    void write(const QString& kind, const QStringList& fields);

    // The events of a log file; line breaks inside a field come back as they were written.
    static std::vector<Event> read(const QString& path);

  private:
    std::FILE* file_ = nullptr;
};

} // namespace demo
