// Runs the updater's main job without a display, doing what the user would do, and reports what
// happened. Two processes: this one (the reporter) starts itself again as the window process,
// which creates the application with the offscreen platform and runs the updater's own entry
// sequence under the window driver. The updater may end its process itself (a failing script ends
// it with exit code 2 from inside a modal window), so the window process writes what it sees to
// an event log as it happens, and the reporter, which outlives it, reads that log, looks at the
// installation, the database and the script server, and prints the report.
//
//   DemoDriver --installation DIR --pictures DIR [--database FILE]
//              [--script-server HOST:PORT --script-user USER --script-password PASSWORD]
//              [--timeout SECONDS]
#include "DatabaseFacts.h"
#include "EventLog.h"
#include "InstallationFiles.h"
#include "RunReport.h"
#include "WindowDriver.h"

#include "ui/EntrySequence.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, QString> options(int argc, char** argv) {
    std::map<std::string, QString> result;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) == 0) {
            result[argv[i] + 2] = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    return result;
}

// The offscreen platform warns each time a window is laid out; that says nothing about the run.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) {
        return;
    }
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
}

// The window process: the updater's entry sequence with the driver playing the user.
int runWindows(int argc, char** argv, const QString& logPath, const QString& pictures,
               int timeoutSeconds) {
    qInstallMessageHandler(quietOffscreen);
    QApplication application(argc, argv);
    demo::EventLog log(logPath);
    demo::WindowDriver driver(log, pictures, timeoutSeconds);
    const int code = ui::executaSequencia();
    log.write(QStringLiteral("end"), {QString::number(code)});
    return code;
}

int report(int argc, char** argv, std::map<std::string, QString> opts) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QString installation = QDir(opts["installation"]).absolutePath();
    const QString pictures = QDir(opts["pictures"]).absolutePath();
    const QString database = opts["database"];
    const int timeoutSeconds = opts["timeout"].isEmpty() ? 300 : opts["timeout"].toInt();
    if (opts["installation"].isEmpty() || opts["pictures"].isEmpty()) {
        out << "usage: DemoDriver --installation DIR --pictures DIR [--database FILE] "
               "[--script-server HOST:PORT --script-user USER --script-password PASSWORD] "
               "[--timeout SECONDS]\n";
        return 1;
    }
    QDir().mkpath(pictures);
    const QString logPath = QDir(pictures).filePath(QStringLiteral("events.log"));
    QFile::remove(logPath);

    demo::RunFacts facts;
    facts.installation = installation;
    facts.pictures = pictures;
    const demo::InstallationFiles filesBefore =
        demo::InstallationFiles::take(installation, database);
    if (!database.isEmpty()) {
        facts.databaseBefore = demo::DatabaseFacts::of(database);
        facts.servicePath = facts.databaseBefore->caminhoServico;
        if (!facts.servicePath.isEmpty()) {
            facts.serviceBefore = demo::fileState(facts.servicePath);
        }
    }

    QProcess windows;
    windows.setProcessChannelMode(QProcess::ForwardedChannels);
    windows.setWorkingDirectory(installation);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt wants a private runtime folder; a headless session often has none.
    QTemporaryDir runtime;
    if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR")) && runtime.isValid()) {
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    }
    windows.setProcessEnvironment(environment);
    windows.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--windows"), logPath, QStringLiteral("--pictures"), pictures,
                   QStringLiteral("--timeout"), QString::number(timeoutSeconds)});
    if (!windows.waitForStarted()) {
        out << "The window process could not start: " << windows.errorString() << "\n";
        return 1;
    }
    if (!windows.waitForFinished((timeoutSeconds + 30) * 1000)) {
        windows.kill();
        windows.waitForFinished();
        facts.endedHow = QStringLiteral("none (killed after %1 s)").arg(timeoutSeconds + 30);
    } else if (windows.exitStatus() == QProcess::CrashExit) {
        facts.endedHow = QStringLiteral("none (the process crashed)");
    } else {
        facts.exitCode = windows.exitCode();
    }

    facts.events = demo::EventLog::read(logPath);
    const demo::InstallationFiles filesAfter =
        demo::InstallationFiles::take(installation, database);
    facts.filesWritten = filesAfter.writtenSince(filesBefore);
    facts.filesRemoved = filesAfter.removedSince(filesBefore);
    if (!database.isEmpty()) {
        facts.databaseAfter = demo::DatabaseFacts::of(database);
        if (facts.servicePath.isEmpty()) {
            facts.servicePath = facts.databaseAfter->caminhoServico;
        }
        if (!facts.servicePath.isEmpty()) {
            facts.serviceAfter = demo::fileState(facts.servicePath);
        }
    }
    if (!opts["script-server"].isEmpty()) {
        facts.server = demo::scriptServerFacts(opts["script-server"], opts["script-user"],
                                               opts["script-password"]);
    }
    out << demo::reportText(facts);
    out.flush();
    return facts.exitCode.value_or(1);
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, QString> opts = options(argc, argv);
    if (opts.count("windows")) {
        return runWindows(argc, argv, opts["windows"], opts["pictures"],
                          opts["timeout"].isEmpty() ? 300 : opts["timeout"].toInt());
    }
    return report(argc, argv, std::move(opts));
}
