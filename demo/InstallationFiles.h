// The files of the demo installation at one moment, to tell afterwards which ones the updater
// wrote: a file counts as written when it is new or its size, time or content changed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

namespace demo {

struct FileState {
    qint64 size = 0;
    QDateTime modified;
    QByteArray digest;
    bool operator==(const FileState&) const = default;
};

class InstallationFiles {
  public:
    // Every file under `folder` except `leaveOut` (the database file, which scripts change).
    static InstallationFiles take(const QString& folder, const QString& leaveOut = {});

    // Relative paths of the files new or changed since `before`, sorted.
    QStringList writtenSince(const InstallationFiles& before) const;
    // Relative paths of the files that `before` had and this has not.
    QStringList removedSince(const InstallationFiles& before) const;

    FileState state(const QString& relative) const { return files_.value(relative); }

  private:
    QMap<QString, FileState> files_;
};

// State of one file (size 0 and an invalid time when it does not exist).
FileState fileState(const QString& path);

} // namespace demo
