/*
 * Builds the Portuguese progress texts of a transfer: counters in kilobytes with thousands
 * separators, a rate with two decimals, the elapsed time and a gauge percentage. TransferProgress
 * keeps the start time and the last rate between calls, so workBegin must run before work for the
 * elapsed time to count from the start of the transfer. Numbers are formatted by hand with the
 * caller's separators.
 */
#include "ftpupdate/ProgressTexts.h"

#include "util/DateTime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ftpupdate {

std::string formatThousands(std::int64_t value, const NumberSeparators& separators) {
    const bool negative = value < 0;
    // The sign is removed before grouping so that no separator follows the minus: -1234567 gives
    // "-1.234.567" when '.' is the separator.
    std::string digits = std::to_string(value);
    if (negative)
        digits.erase(0, 1);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separators.thousands;
        text += digits[i];
    }
    return negative ? "-" + text : text;
}

std::string formatRate(double kilobytesPerSecond, const NumberSeparators& separators) {
    // Rounded on the 15 significant decimal digits of the value, as a decimal layout reads it,
    // so that 1.005 gives 1.01 and not the 1.00 of its binary neighbour.
    const double value = std::isfinite(kilobytesPerSecond) ? kilobytesPerSecond : 0.0;
    char scientific[40];
    // %.14e gives 15 significant digits as d.dddddddddddddde±XX, so characters 2 to 15 hold the
    // fraction and the exponent starts at 17.
    std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(value));
    std::string digits(1, scientific[0]);
    digits.append(scientific + 2, 14);
    const int exponent = std::atoi(scientific + 17);
    // `digits` holds d.ddd… × 10^exponent; keep those up to the hundredths.
    const int kept = exponent + 3;
    std::string whole; // the value in hundredths
    // Below 0.01 no digit is kept and whole becomes "0", though when kept is 0 the first digit can
    // still round it up to one hundredth.
    if (kept > 0) {
        for (int i = 0; i < kept; ++i)
            whole += i < 15 ? digits[static_cast<std::size_t>(i)] : '0';
    }
    const bool roundUp = kept >= 0 && kept < 15 && digits[static_cast<std::size_t>(kept)] >= '5';
    if (whole.empty())
        whole.push_back('0');
    if (roundUp) {
        int i = static_cast<int>(whole.size()) - 1;
        for (; i >= 0 && whole[static_cast<std::size_t>(i)] == '9'; --i)
            whole[static_cast<std::size_t>(i)] = '0';
        // A carry past the first digit prepends a 1: 9.995 turns "999" into "1000" hundredths,
        // shown as 10 with two zero decimals.
        if (i < 0)
            whole = '1' + whole;
        else
            ++whole[static_cast<std::size_t>(i)];
    }
    // Padding to three digits leaves at least one integer digit, so 5 hundredths show as 0, the
    // decimal separator and "05".
    if (whole.size() < 3)
        whole = std::string(3 - whole.size(), '0') + whole;
    const std::size_t point = whole.size() - 2;
    std::string integer = whole.substr(0, point);
    while (integer.size() > 1 && integer[0] == '0')
        integer.erase(0, 1);
    // A value that rounds to zero loses its minus sign.
    const bool zero = whole.find_first_not_of('0') == std::string::npos;
    return (value < 0 && !zero ? "-" : "") + integer + separators.decimal + whole.substr(point) +
           " KB/s";
}

std::string formatClock(int hours, int minutes, int seconds) {
    char text[48];
    // %2d pads with spaces, not zeros: 1 h 5 min 3 s reads " 1: 5: 3".
    std::snprintf(text, sizeof text, "%2d:%2d:%2d", hours, minutes, seconds);
    return text;
}

std::string lblcontadorText(std::int64_t bytesSoFar, std::uint32_t bytesToTransfer,
                            const NumberSeparators& separators) {
    // Bytes so far are divided by 1024 and the total is shifted right by 10; both drop the
    // remainder, so 1,500 bytes show as 1 Kb.
    return "Transferidos: " + formatThousands(bytesSoFar / 1024, separators) + " Kb de " +
           formatThousands(bytesToTransfer >> 10, separators) + " Kb";
}

std::string lblcontadorEndText(std::uint32_t bytesToTransfer, const NumberSeparators& separators) {
    return "Transferidos: " + formatThousands(bytesToTransfer >> 10, separators) + " Kb";
}

std::string lblstatusEndText(TransferDirection direction) {
    return direction == TransferDirection::Download ? "Download!!" : "Upload!!";
}

// State 5 and any state outside 0 to 8 fall back to the caller's own text.
std::string statusText(int state, const std::string& ownText) {
    switch (state) {
    case 0:
        return "Resolvendo..";
    case 1:
        return "Conectando..";
    case 2:
        return "Conectado ao Servidor FTP! Aguarde..";
    case 3:
        return "Desconectando..";
    case 4:
        return "Desconectado!";
    case 6:
        return "Transferindo..";
    case 7:
        return "Lendo...";
    case 8:
        return "Abortado!";
    default:
        return ownText;
    }
}

Elapsed elapsedSince(double start, double now) {
    // Only the hour, minute and second parts of the decoded difference are summed, so whole days
    // are not counted.
    const util::DateTimeParts parts = util::decodeDateTime(now - start);
    Elapsed elapsed;
    elapsed.seconds =
        static_cast<std::uint16_t>(parts.minute * 60 + parts.second + parts.hour * 3600);
    elapsed.exact = elapsed.seconds + parts.millisecond / 1000.0;
    return elapsed;
}

std::optional<int> gaugePercent(std::int64_t bytesSoFar, std::uint32_t bytesToTransfer) {
    if (bytesToTransfer == 0)
        return std::nullopt;
    // 512 bytes of 2048 give 25; NaN or a non-positive value gives 0, and anything from 100 up
    // gives 100.
    const double percent = (100.0 / bytesToTransfer) * static_cast<double>(bytesSoFar);
    if (!(percent > 0))
        return 0;
    if (percent >= 100)
        return 100;
    return static_cast<int>(percent);
}

void TransferProgress::workBegin(double now) {
    STime = now;
    rate = 0;
}

WorkTexts TransferProgress::work(std::int64_t bytesSoFar, std::uint32_t bytesToTransfer, double now,
                                 const NumberSeparators& separators) {
    const Elapsed elapsed = elapsedSince(STime, now);
    WorkTexts texts;
    texts.lblcontador = lblcontadorText(bytesSoFar, bytesToTransfer, separators);
    std::string timeText;
    // Until measurable time has passed, the previous rate (0 after workBegin) is shown and the
    // time text stays empty.
    if (elapsed.exact > 0) {
        // Kilobytes per second: 2,048,000 bytes over 4 s gives 500.00 KB/s.
        rate = static_cast<double>(bytesSoFar) / 1024.0 / elapsed.exact;
        const int s = elapsed.seconds;
        timeText = "Tempo de download " + formatClock(s / 3600, (s / 60) % 60, s % 60);
    }
    texts.lblstatus = "Taxa de Transferencia: " + formatRate(rate, separators) + "; " + timeText;
    texts.gauge = gaugePercent(bytesSoFar, bytesToTransfer);
    return texts;
}

} // namespace ftpupdate
