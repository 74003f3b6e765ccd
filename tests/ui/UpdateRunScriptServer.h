// A MariaDB server of one test on a free loopback port, started by tests/fixtures/mariadb_server.sh
// in a folder of its own beside the test program. The data folder made by mariadb-install-db is
// shared by every test run (made once, under a lock) and copied for each server.
#pragma once

#include "MariadbTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QString>

#include <filesystem>

class UpdateRunScriptServer {
  public:
    static constexpr const char* user = "dau_teste";
    static constexpr const char* password = "segredo";

    UpdateRunScriptServer()
        : shared_(QCoreApplication::applicationDirPath() + QStringLiteral("/updaterun-mariadb")),
          dir_(shared_ + QStringLiteral("/") +
               QString::number(QCoreApplication::applicationPid())) {}
    ~UpdateRunScriptServer() {
        if (started_) {
            QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), dir_});
        }
        QDir(dir_).removeRecursively();
    }
    UpdateRunScriptServer(const UpdateRunScriptServer&) = delete;
    UpdateRunScriptServer& operator=(const UpdateRunScriptServer&) = delete;

    // Empty when the server is up; else what went wrong.
    QString start() {
        const QString templateDir = shared_ + QStringLiteral("/template");
        QDir().mkpath(shared_);
        if (const QString failure = prepareMariadbTemplate(templateDir); !failure.isEmpty()) {
            return failure;
        }
        QDir(dir_).removeRecursively();
        QDir().mkpath(dir_);
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-a"), templateDir, dir_ + QStringLiteral("/template")});
        started_ = true;
        if (QProcess::execute(QStringLiteral("bash"),
                              {script(), QStringLiteral("start"), dir_, QString::fromLatin1(user),
                               QString::fromLatin1(password)}) != 0) {
            return QStringLiteral("mariadb_server.sh could not start the server");
        }
        QFile portFile(dir_ + QStringLiteral("/port"));
        if (!portFile.open(QIODevice::ReadOnly)) {
            return QStringLiteral("the server wrote no port");
        }
        port_ = portFile.readAll().trimmed().toInt();
        return port_ > 0 ? QString() : QStringLiteral("the server wrote no port");
    }

    int port() const { return port_; }

  private:
    static QString script() {
        return QString::fromStdString((std::filesystem::path(__FILE__).parent_path().parent_path() /
                                       "fixtures" / "mariadb_server.sh")
                                          .string());
    }

    QString shared_;
    QString dir_;
    bool started_ = false;
    int port_ = 0;
};
