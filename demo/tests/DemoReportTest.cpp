// The event log written by the window process and the report the driver prints from it.
#include "EventLog.h"
#include "RunReport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fields hold CR/LF, a tab, backslashes, a literal backslash-n, an empty string and accented
// letters, so equality after reading back shows the log keeps each field apart and unchanged.
TEST(DemoEventLog, FieldsComeBackAsWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("events.log"));
    const QStringList fields{QStringLiteral("Dynamic SQL Error\r\nColumn unknown\r\nPRECO"),
                             QStringLiteral("tab\there, back\\slash, \\n as text"), QString(),
                             QStringLiteral("Atualização finalizada com sucesso.")};
    {
        demo::EventLog log(path);
        log.write(QStringLiteral("message"), fields);
    }
    // The window process may end at any moment: each event is in the file once written.
    demo::EventLog second(path);
    second.write(QStringLiteral("outcome"), {QStringLiteral("fim")});

    // Two events come back, one from each EventLog, so opening the same path a second time adds to
    // the file instead of emptying it.
    const std::vector<demo::Event> events = demo::EventLog::read(path);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, QStringLiteral("message"));
    EXPECT_EQ(events[0].fields, fields);
    EXPECT_EQ(events[1].fields, QStringList{QStringLiteral("fim")});
}

// Facts marked as read, with only VERSAO set and every other member left at its default.
demo::DatabaseFacts atVersion(const char* versao) {
    demo::DatabaseFacts facts;
    facts.read = true;
    facts.versao = QString::fromLatin1(versao);
    return facts;
}

// The database goes from 0040 to 0046: 0039 lies at or below the start and is left out, 0041 is
// listed as applied with its object NCM, 0044 is listed as skipped because it was not released,
// and 0047 and "10" lie above the end and are listed as not run.
TEST(DemoReport, ScriptsBetweenTheVersionsAsTextWithTheFailedOneMarked) {
    demo::RunFacts facts;
    facts.exitCode = 2;
    facts.events = {{QStringLiteral("notice"), {QStringLiteral("SCRIPT EM EXECUÇÃO SALVO: x")}}};
    facts.databaseBefore = atVersion("0040");
    facts.databaseAfter = atVersion("0046");
    facts.databaseAfter->tables = {"CFOP"};
    facts.databaseAfter->columns = {"CFOP.CODIGO"};
    facts.server =
        demo::ScriptServerFacts{{},
                                {{QStringLiteral("0039"), true, {}},
                                 {QStringLiteral("0041"), true, QStringLiteral("NCM")},
                                 {QStringLiteral("0044"), false, {}},
                                 {QStringLiteral("0046"), true, {}},
                                 {QStringLiteral("0047"), true, {}},
                                 // Compared as text: "10" lies above every "00nn" version.
                                 {QStringLiteral("10"), true, {}}}};

    const QString report = demo::reportText(facts);
    EXPECT_TRUE(report.contains(QStringLiteral("Database VERSAO:     0040 -> 0046")));
    EXPECT_TRUE(report.contains(QStringLiteral("Scripts applied:     0041  NCM\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("0044  [not released: skipped]\n")));
    // With a notice among the events, the version reached, 0046, is the one marked as failed.
    EXPECT_TRUE(report.contains(QStringLiteral("0046  [FAILED: saved to the report file]\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("Scripts not run:     0047\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("                     10\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("0039")));
    // CFOP is in the facts after the run only, so it shows as added, with its column CODIGO
    // printed without the table prefix.
    EXPECT_TRUE(report.contains(QStringLiteral("Objects added:       tables CFOP (CODIGO)")));
    // No outcome event is logged here, so the outcome reads as the program ending itself, while
    // exit code 2 is still printed.
    EXPECT_TRUE(
        report.contains(QStringLiteral("Outcome:             none (the program ended itself)")));
    EXPECT_TRUE(report.contains(QStringLiteral("Exit code:           2")));
}

} // namespace
