/*
 * Builds the plain-text report of one automatic run from RunFacts. reportText sorts the logged
 * events into windows, message boxes, notices, outcomes and problems, and sorts the written files
 * into fetched files, the updater's own files and copies of the service file. It then adds the
 * lines in a fixed order through Lines, which puts the labels in one column. scriptLines,
 * serviceLine and downloadLines add the database part from the before and after snapshots.
 */
#include "RunReport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace demo {

namespace {

QString quoted(QString text) {
    // Carriage-return-newline is replaced before lone carriage returns, so "a\r\nb" gives one line
    // break, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Files the updater writes besides those it fetches: its private copy of the MySQL client library,
// the previous company launcher, the SAT server's signal file, the address cache and script-error
// reports.
bool ownFile(const QString& relative) {
    // Only the last path component is tested, in any subfolder and in any letter case;
    // "sub/TARVEMPR.OLD" matches, and so does any name within one component that starts with
    // SCRIPT_ERRO.
    static const QRegularExpression own(
        QStringLiteral(
            "(^|/)(libmysql2\\.(so|dll)|TarvEmpr\\.old|termina_sat\\.cfg|linux_ip_guardado|"
            "SCRIPT_ERRO[^/]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return own.match(relative).hasMatch();
}

QStringList withSizes(const QStringList& files, const QString& folder) {
    QStringList result;
    for (const QString& file : files) {
        // The size is read from disk when the report is made, not taken from the snapshot.
        result << QStringLiteral("%1 (%2 bytes)")
                      .arg(file)
                      .arg(QFileInfo(QDir(folder).filePath(file)).size());
    }
    return result;
}

class Lines {
  public:
    void add(const QString& label, const QString& text) {
        // Lines of a multi-line text stand under each other.
        QString head = label.isEmpty() ? QString() : label + QLatin1Char(':');
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // The label and its colon are left-aligned in 21 characters after two spaces, and only
            // the first line carries it. "Outcome:" plus 13 spaces then the text; later lines are
            // indented 23 spaces. Trailing spaces are cut, so an empty text leaves "  Outcome:".
            QString row = QStringLiteral("  %1%2").arg(head, -21).arg(line);
            while (row.endsWith(QLatin1Char(' '))) {
                row.chop(1);
            }
            text_ += row + QLatin1Char('\n');
            head.clear();
        }
    }
    // An empty list prints the none text in place of the items. The first item shares the label's
    // line, and each further item goes on its own unlabelled line.
    void add(const QString& label, const QStringList& items, const QString& none) {
        if (items.isEmpty()) {
            add(label, none);
            return;
        }
        add(label, items.first());
        for (qsizetype i = 1; i < items.size(); ++i) {
            add(QString(), items[i]);
        }
    }
    QString text() const { return text_; }

  private:
    QString text_;
};

void scriptLines(Lines& lines, const RunFacts& facts, bool failed) {
    if (!facts.databaseBefore || !facts.databaseAfter) {
        return; // no database named
    }
    // When a snapshot was not read, only its error is reported, preferring the one from before.
    if (!facts.databaseBefore->read || !facts.databaseAfter->read) {
        const QString error =
            !facts.databaseBefore->read ? facts.databaseBefore->error : facts.databaseAfter->error;
        lines.add(QStringLiteral("Database"), QStringLiteral("not read: ") + error);
        return;
    }
    const QString from = facts.databaseBefore->versao;
    const QString to = facts.databaseAfter->versao;
    lines.add(QStringLiteral("Database VERSAO"), from == to ? to + QStringLiteral(" (unchanged)")
                                                            : from + QStringLiteral(" -> ") + to);
    if (facts.server) {
        if (!facts.server->error.isEmpty()) {
            lines.add(QStringLiteral("Scripts applied"),
                      QStringLiteral("script server not read: ") + facts.server->error);
        } else {
            QStringList applied;
            QStringList waiting;
            for (const ServerScript& script : facts.server->scripts) {
                // Versions compare as text, as the updater's queries compare them.
                if (script.versao <= from) {
                    continue;
                }
                QString line = script.versao;
                if (!script.title.isEmpty()) {
                    line += QStringLiteral("  ") + script.title;
                }
                if (script.versao > to) {
                    if (script.liberado) {
                        waiting << line;
                    }
                } else if (!script.liberado) {
                    applied << line + QStringLiteral("  [not released: skipped]");
                } else if (failed && script.versao == to) {
                    applied << line + QStringLiteral("  [FAILED: saved to the report file]");
                } else {
                    applied << line;
                }
            }
            lines.add(QStringLiteral("Scripts applied"), applied, QStringLiteral("none"));
            if (!waiting.isEmpty()) {
                lines.add(QStringLiteral("Scripts not run"), waiting, QString());
            }
        }
    }
    lines.add(QStringLiteral("Objects added"),
              objectsAdded(*facts.databaseBefore, *facts.databaseAfter), QStringLiteral("none"));
}

void serviceLine(Lines& lines, const RunFacts& facts, const QStringList& copies) {
    if (facts.servicePath.isEmpty()) {
        lines.add(QStringLiteral("Service file"),
                  QStringLiteral("none named in VERSAO.CAMINHO_SERVICO"));
        return;
    }
    QString state;
    // An invalid time before means fileState found no file then, so the file is new; otherwise
    // both sizes are shown.
    if (facts.serviceBefore == facts.serviceAfter) {
        state = QStringLiteral("unchanged");
    } else if (!facts.serviceBefore.modified.isValid()) {
        state = QStringLiteral("new, %1 bytes").arg(facts.serviceAfter.size);
    } else {
        state = QStringLiteral("swapped, %1 -> %2 bytes")
                    .arg(facts.serviceBefore.size)
                    .arg(facts.serviceAfter.size);
    }
    if (!copies.isEmpty()) {
        state += QStringLiteral("; written beside it: ") + copies.join(QStringLiteral(", "));
    }
    lines.add(QStringLiteral("Service file"),
              facts.servicePath + QStringLiteral(" (") + state + QLatin1Char(')'));
}

// Nothing is said unless the after snapshot was read and holds the table. If the before snapshot
// was not read, its downloads set is empty, so every row counts as recorded.
void downloadLines(Lines& lines, const RunFacts& facts) {
    if (!facts.databaseBefore || !facts.databaseAfter || !facts.databaseAfter->read ||
        !facts.databaseAfter->tables.count("ARQUIVOS_BAIXADOS")) {
        return;
    }
    QStringList recorded;
    for (const std::string& row : facts.databaseAfter->downloads) {
        if (!facts.databaseBefore->downloads.count(row)) {
            recorded << QString::fromStdString(row);
        }
    }
    lines.add(QStringLiteral("Downloads recorded"), recorded, QStringLiteral("none"));
}

} // namespace

QString reportText(const RunFacts& facts) {
    QStringList windows;
    QStringList messages;
    QStringList notices;
    QStringList outcomes;
    QStringList problems;
    int pictures = 0;
    // Windows are deduplicated as name plus quoted title and keep the order first seen. value()
    // gives an empty string for a missing field.
    for (const Event& event : facts.events) {
        const QString first = event.fields.value(0);
        if (event.kind == QLatin1String("window")) {
            const QString entry =
                first + QStringLiteral(" \"") + event.fields.value(1) + QLatin1Char('"');
            if (!windows.contains(entry)) {
                windows << entry;
            }
        } else if (event.kind == QLatin1String("message")) {
            messages << quoted(event.fields.value(1));
        } else if (event.kind == QLatin1String("notice")) {
            notices << quoted(first);
        } else if (event.kind == QLatin1String("outcome")) {
            outcomes << quoted(first);
        } else if (event.kind == QLatin1String("stuck")) {
            problems << QStringLiteral("main window blocked, status bar ") + quoted(first);
        } else if (event.kind == QLatin1String("timeout")) {
            problems << QStringLiteral("no end after %1 s; the driver gave up").arg(first);
        } else if (event.kind == QLatin1String("picture")) {
            ++pictures;
        }
    }
    // A run counts as failed only when it ended with code 2 and a script-error notice was seen;
    // scriptLines uses this to mark a script.
    const bool failed = facts.exitCode == 2 && !notices.isEmpty();

    // The service file and the copy of its previous version are told on the service line.
    const QString service = facts.servicePath.isEmpty()
                                ? QString()
                                : QDir(facts.installation).relativeFilePath(facts.servicePath);
    QStringList fetched;
    QStringList own;
    QStringList serviceCopies;
    // The service file itself is left out because the service line covers it. A name starting with
    // the service path plus "_", such as S.exe_1 beside S.exe, is listed there as a copy by file
    // name only.
    for (const QString& file : facts.filesWritten) {
        if (!service.isEmpty() && file == service) {
            continue;
        }
        if (!service.isEmpty() && file.startsWith(service + QLatin1Char('_'))) {
            serviceCopies << QFileInfo(file).fileName();
            continue;
        }
        (ownFile(file) ? own : fetched) << file;
    }

    Lines lines;
    lines.add(QStringLiteral("Windows seen"), windows, QStringLiteral("none"));
    lines.add(QStringLiteral("Message boxes"), messages, QStringLiteral("none"));
    if (!notices.isEmpty()) {
        lines.add(QStringLiteral("Script-error notice"), notices, QString());
    }
    // With exit code 2 and no outcome event, the empty outcome is explained as the program ending
    // itself.
    lines.add(QStringLiteral("Outcome"), outcomes,
              facts.exitCode == 2 ? QStringLiteral("none (the program ended itself)")
                                  : QStringLiteral("none"));
    if (!problems.isEmpty()) {
        lines.add(QStringLiteral("Problems"), problems, QString());
    }
    lines.add(QStringLiteral("Files fetched"), withSizes(fetched, facts.installation),
              QStringLiteral("none"));
    if (!own.isEmpty()) {
        lines.add(QStringLiteral("Other files written"), own, QString());
    }
    if (!facts.filesRemoved.isEmpty()) {
        lines.add(QStringLiteral("Files removed"), facts.filesRemoved, QString());
    }
    scriptLines(lines, facts, failed);
    serviceLine(lines, facts, serviceCopies);
    downloadLines(lines, facts);
    // Without an exit code, endedHow is printed.
    lines.add(QStringLiteral("Exit code"),
              facts.exitCode ? QString::number(*facts.exitCode) : facts.endedHow);
    // This shows the pictures count from facts, then the number of picture events in the log, with
    // "picture" for exactly one.
    lines.add(QStringLiteral("Pictures"), QStringLiteral("%1 (%2 %3)")
                                              .arg(facts.pictures)
                                              .arg(pictures)
                                              .arg(pictures == 1 ? "picture" : "pictures"));
    return QStringLiteral("Report of the automatic run\n") + lines.text();
}

} // namespace demo
