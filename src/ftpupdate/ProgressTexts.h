// Texts and numbers of the transfer progress display under the tree views.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ftpupdate {

struct NumberSeparators {
    std::string thousands = ".";
    std::string decimal = ",";
};

// The separators of the user's locale (the Brazilian ones when the system gives none).
NumberSeparators systemNumberSeparators();

// "##,###,##0": a whole number with thousands separators.
std::string formatThousands(std::int64_t value, const NumberSeparators& separators);
// "0.00 KB/s": two decimals, halves rounded away from zero.
std::string formatRate(double kilobytesPerSecond, const NumberSeparators& separators);
// "%2d:%2d:%2d".
std::string formatClock(int hours, int minutes, int seconds);

// "Transferidos: <n div 1024> Kb de <bytesToTransfer shr 10> Kb".
std::string lblcontadorText(std::int64_t bytesSoFar, std::uint32_t bytesToTransfer,
                            const NumberSeparators& separators);
// "Transferidos: <bytesToTransfer shr 10> Kb", shown when a transfer ends.
std::string lblcontadorEndText(std::uint32_t bytesToTransfer, const NumberSeparators& separators);

enum class TransferDirection { Download, Upload };
// "Download!!" / "Upload!!".
std::string lblstatusEndText(TransferDirection direction);

// Status-bar text of a connection state (0 resolving … 8 aborted); `ownText` is the
// connection's own status text, shown for state 5 and for unknown states.
std::string statusText(int state, const std::string& ownText);

// The elapsed time of a transfer as the display counts it: the time of day of the difference
// (whole days are lost), whole seconds kept in 16 bits (they wrap at 65,536).
struct Elapsed {
    std::uint16_t seconds = 0;
    double exact = 0; // seconds + milliseconds / 1000
};
Elapsed elapsedSince(double start, double now);

// Gauge position for `bytesSoFar` of `bytesToTransfer` in per cent (0 to 100); empty when the
// size is 0 and the gauge keeps its value.
std::optional<int> gaugePercent(std::int64_t bytesSoFar, std::uint32_t bytesToTransfer);

// What one work event shows.
struct WorkTexts {
    std::string lblcontador;
    std::string lblstatus;
    std::optional<int> gauge; // new Gauge1 position, when there is one
};

// Start time and rate of the current transfer; the rate lasts until the next transfer begins.
struct TransferProgress {
    double STime = 0; // local date-time at which the transfer began
    double rate = 0;  // kilobytes per second

    void workBegin(double now);
    WorkTexts work(std::int64_t bytesSoFar, std::uint32_t bytesToTransfer, double now,
                   const NumberSeparators& separators);
};

} // namespace ftpupdate
