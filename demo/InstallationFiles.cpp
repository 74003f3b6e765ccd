/*
 * Records every file under a folder as its size, modification time and SHA-1 of its content, keyed
 * by path relative to the folder. Two such snapshots are compared to tell which files were written
 * or removed between them.
 */
#include "InstallationFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace demo {

FileState fileState(const QString& path) {
    const QFileInfo info(path);
    // Anything that is not a regular file gives the default state: size 0, an invalid time and an
    // empty digest.
    if (!info.isFile()) {
        return {};
    }
    FileState state{info.size(), info.lastModified(), {}};
    QFile file(path);
    // An unreadable file keeps an empty digest and is still compared by size and time.
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(&file);
        state.digest = hash.result();
    }
    return state;
}

InstallationFiles InstallationFiles::take(const QString& folder, const QString& leaveOut) {
    InstallationFiles snapshot;
    const QDir root(folder);
    // Absolute paths are compared, so leaveOut may be given either relative or absolute.
    const QString skipped = leaveOut.isEmpty() ? QString() : QFileInfo(leaveOut).absoluteFilePath();
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).absoluteFilePath() == skipped) {
            continue;
        }
        // QMap keeps its keys sorted, which is what makes writtenSince return sorted paths.
        snapshot.files_.insert(root.relativeFilePath(path), fileState(path));
    }
    return snapshot;
}

QStringList InstallationFiles::writtenSince(const InstallationFiles& before) const {
    QStringList written;
    for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
        // A file counts as written when it is new or when any of size, time or digest differs
        // under the defaulted ==.
        if (!before.files_.contains(it.key()) || !(before.files_.value(it.key()) == it.value())) {
            written << it.key();
        }
    }
    return written;
}

QStringList InstallationFiles::removedSince(const InstallationFiles& before) const {
    QStringList removed;
    for (auto it = before.files_.cbegin(); it != before.files_.cend(); ++it) {
        if (!files_.contains(it.key())) {
            removed << it.key();
        }
    }
    return removed;
}

} // namespace demo
