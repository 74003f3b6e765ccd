/*
 * Checks the Portuguese progress and status texts of an FTP transfer. Number layouts come from
 * formatThousands, formatRate and formatClock. The percentage comes from gaugePercent.
 * TransferProgress combines these into the counter and status labels for each work event after
 * workBegin records the start time. Times are date-time values in days, and elapsed seconds are
 * kept in 16 bits, which wraps long transfers.
 */
#include "ftpupdate/ProgressTexts.h"
#include "util/DateTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace ftpupdate;

const NumberSeparators brazil; // "." thousands, "," decimals

// Times count in days, so one second is this fraction of a day.
constexpr double oneSecond = 1.0 / 86400.0;
const double start = *util::encodeDateTime(2026, 12, 12, 10, 0);

// Thousands are grouped by three with the sign in front. Rates keep two decimals, rounding a half
// up even when the binary value falls short, as 2.675 gives 2,68. Rates are never grouped. Clock
// parts are padded with a space to two characters.
TEST(FtpProgressTexts, NumberLayouts) {
    const struct {
        std::int64_t value;
        const char* text;
    } whole[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1.000"},
                 {4194303, "4.194.303"},
                 {1234567890, "1.234.567.890"},
                 {-1234, "-1.234"}};
    for (const auto& c : whole)
        EXPECT_EQ(formatThousands(c.value, brazil), c.text);
    // The first separator is used for thousands and the second for decimals.
    EXPECT_EQ(formatThousands(1234567, {",", "."}), "1,234,567");

    const struct {
        double value;
        const char* text;
    } rates[] = {{400, "400,00 KB/s"},    {0, "0,00 KB/s"},
                 {1.005, "1,01 KB/s"},    {2.675, "2,68 KB/s"},
                 {0.004, "0,00 KB/s"},    {0.005, "0,01 KB/s"},
                 {99.995, "100,00 KB/s"}, {1234.5, "1234,50 KB/s"},
                 {1e-20, "0,00 KB/s"},    {12345678.901, "12345678,90 KB/s"},
                 {-1.005, "-1,01 KB/s"},  {1e20, "100000000000000000000,00 KB/s"}};
    for (const auto& c : rates)
        EXPECT_EQ(formatRate(c.value, brazil), c.text) << c.value;
    EXPECT_EQ(formatRate(3.14159, {",", "."}), "3.14 KB/s");

    EXPECT_EQ(formatClock(0, 0, 2), " 0: 0: 2");
    EXPECT_EQ(formatClock(0, 1, 5), " 0: 1: 5");
    EXPECT_EQ(formatClock(18, 12, 15), "18:12:15");
}

// 1,024,000 bytes is 1000 Kb at 1024 bytes each. That amount over 2.5 seconds gives 400 KB/s,
// while the clock shows only the whole 2 seconds.
TEST(FtpProgressTexts, HalfOfATwoMegabyteFileAfterTwoAndAHalfSeconds) {
    TransferProgress progress;
    progress.workBegin(start);
    const WorkTexts texts = progress.work(1'024'000, 2'048'000, start + 2.5 * oneSecond, brazil);
    EXPECT_EQ(texts.lblcontador, "Transferidos: 1.000 Kb de 2.000 Kb");
    EXPECT_EQ(texts.lblstatus, "Taxa de Transferencia: 400,00 KB/s; Tempo de download  0: 0: 2");
    EXPECT_EQ(texts.gauge, 50);
    EXPECT_EQ(lblcontadorEndText(2'048'000, brazil), "Transferidos: 2.000 Kb");
}

// The first event shows 0,00 rather than 123: with no time elapsed the earlier rate is kept, so
// workBegin must have cleared it.
TEST(FtpProgressTexts, ElapsedTimeAndRateOverASequenceOfEvents) {
    TransferProgress progress;
    progress.rate = 123; // left over from an earlier transfer
    progress.workBegin(start);
    EXPECT_EQ(progress.work(0, 1000, start, brazil).lblstatus,
              "Taxa de Transferencia: 0,00 KB/s; ");

    const struct {
        double seconds;
        std::int64_t bytes;
        const char* status;
    } steps[] = {
        {65, 665'600, "Taxa de Transferencia: 10,00 KB/s; Tempo de download  0: 1: 5"},
        {3600 + 61.5, 0, "Taxa de Transferencia: 0,00 KB/s; Tempo de download  1: 1: 1"},
        // 65,536 seconds wrap to none: the rate of the event before stays, no time shown.
        {65536, 1024, "Taxa de Transferencia: 0,00 KB/s; "},
        {65537, 1024, "Taxa de Transferencia: 1,00 KB/s; Tempo de download  0: 0: 1"},
        {65536, 4096, "Taxa de Transferencia: 1,00 KB/s; "},
        // A whole day is lost from the count.
        {86400 + 2, 2048, "Taxa de Transferencia: 1,00 KB/s; Tempo de download  0: 0: 2"},
    };
    // Trace of the first step: 665,600 bytes is 650 Kb, and over 65 seconds that gives 10 KB/s.
    // Step 86402 keeps only the 2 seconds past the whole day.
    for (const auto& s : steps)
        EXPECT_EQ(progress.work(s.bytes, 1000, start + s.seconds * oneSecond, brazil).lblstatus,
                  s.status)
            << s.seconds;

    // 18.5 hours is 66,600 seconds, and wrapping to 16 bits leaves 1064.
    const Elapsed late = elapsedSince(start, start + 18.5 * 3600 * oneSecond);
    EXPECT_EQ(late.seconds, static_cast<std::uint16_t>(66600 - 65536));
    EXPECT_DOUBLE_EQ(late.exact, 1064.0);
}

// With a total of 0 there is no gauge. Otherwise the percentage is clamped to 0..100 and rounded
// down, so 999 of 1000 gives 99. Kilobytes are also rounded down: 5000 bytes is 4 Kb and
// 4294967295 bytes is 4.194.303 Kb.
TEST(FtpProgressTexts, GaugeAndCountsForOddSizes) {
    EXPECT_EQ(gaugePercent(100, 0), std::nullopt);
    EXPECT_EQ(gaugePercent(0, 1000), 0);
    EXPECT_EQ(gaugePercent(999, 1000), 99);
    EXPECT_EQ(gaugePercent(1000, 1000), 100);
    EXPECT_EQ(gaugePercent(5000, 1000), 100);
    EXPECT_EQ(gaugePercent(-5, 1000), 0);
    EXPECT_EQ(gaugePercent(1'000'000, 4294967295u), 0);

    TransferProgress progress;
    progress.workBegin(start);
    const WorkTexts noSize = progress.work(5000, 0, start + oneSecond, brazil);
    EXPECT_EQ(noSize.lblcontador, "Transferidos: 4 Kb de 0 Kb");
    EXPECT_EQ(noSize.gauge, std::nullopt);
    const WorkTexts unknown = progress.work(1023, 4294967295u, start + oneSecond, brazil);
    EXPECT_EQ(unknown.lblcontador, "Transferidos: 0 Kb de 4.194.303 Kb");
    EXPECT_EQ(lblcontadorEndText(4294967295u, brazil), "Transferidos: 4.194.303 Kb");
}

TEST(FtpProgressTexts, EndAndStatusTexts) {
    EXPECT_EQ(lblstatusEndText(TransferDirection::Download), "Download!!");
    EXPECT_EQ(lblstatusEndText(TransferDirection::Upload), "Upload!!");
    const char* expected[] = {
        "Resolvendo..",    "Conectando..",  "Conectado ao Servidor FTP! Aguarde..",
        "Desconectando..", "Desconectado!", "próprio",
        "Transferindo..",  "Lendo...",      "Abortado!"};
    // States 0 to 8 have fixed texts, except state 5, which echoes the given text. Any state
    // outside that range also returns the given text.
    for (int state = 0; state < 9; ++state)
        EXPECT_EQ(statusText(state, "próprio"), expected[state]) << state;
    EXPECT_EQ(statusText(9, "outro"), "outro");
    EXPECT_EQ(statusText(-1, "outro"), "outro");
}

// Reading the system's separators must not change the C locale, so printf-style formatting still
// uses a dot.
TEST(FtpProgressTexts, SystemSeparatorsLeaveTheProgramsNumberFormatAlone) {
    const NumberSeparators system = systemNumberSeparators();
    EXPECT_FALSE(system.decimal.empty());
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 1.5);
    EXPECT_STREQ(text, "1.50");
}

} // namespace
