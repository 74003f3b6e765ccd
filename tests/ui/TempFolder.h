// A fresh folder made the process's current folder for the length of one test.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

class TempFolder {
  public:
    // dir_ is declared first, so the temporary folder exists before previous_ is read and before
    // the switch.
    TempFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    // The destructor body runs before dir_ is destroyed, so the old folder is current again before
    // the temporary one is removed.
    ~TempFolder() { QDir::setCurrent(previous_); }
    // A copy would restore the folder a second time and share the temporary folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // An empty name gives the folder itself.
    std::string native(const QString& name = {}) const {
        return QDir::toNativeSeparators(name.isEmpty() ? path() : file(name)).toStdString();
    }

    // Writes `content` to `name` (folders on the way are created).
    void write(const QString& name, const QByteArray& content) const {
        // Makes the parent folders of name; for a plain name that is the folder itself.
        QDir(path()).mkpath(QFileInfo(file(name)).path());
        QFile out(file(name));
        // If the file cannot be opened, the write that follows does nothing.
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(content);
    }
    void makeFolder(const QString& name) const { QDir(path()).mkpath(name); }
    bool exists(const QString& name) const { return QFileInfo::exists(file(name)); }
    // A missing file reads as an empty byte array.
    QByteArray read(const QString& name) const {
        QFile in(file(name));
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }

  private:
    QTemporaryDir dir_;
    QString previous_;
};
