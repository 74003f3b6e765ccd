// One initialised MariaDB data folder, made once and copied by every test server that needs
// one; tests that run side by side take turns at making it.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QString>

// Empty when `templateDir` holds an initialised data folder; else what went wrong.
inline QString prepareMariadbTemplate(const QString& templateDir) {
    const QString shared = QFileInfo(templateDir).path();
    QDir().mkpath(shared);
    QLockFile lock(shared + QStringLiteral("/template.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(180000)) {
        return QStringLiteral("the MariaDB template stayed locked");
    }
    if (!QFileInfo::exists(templateDir + QStringLiteral("/mysql"))) {
        QDir(templateDir).removeRecursively();
        // A private temporary folder: a starting server clears the temporary tables it finds
        // there, which would break another install or server running beside it in /tmp.
        const QString tmp = shared + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        if (QProcess::execute(QStringLiteral("mariadb-install-db"),
                              {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                               QStringLiteral("--datadir=") + templateDir,
                               QStringLiteral("--tmpdir=") + tmp,
                               QStringLiteral("--auth-root-authentication-method=socket"),
                               QStringLiteral("--skip-test-db")}) != 0) {
            QDir(templateDir).removeRecursively();
            return QStringLiteral("mariadb-install-db failed");
        }
    }
    return {};
}
