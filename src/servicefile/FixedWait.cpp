/*
 * Implements the fixed waits through one process-wide sleeper slot: an installed sleeper receives
 * every wait whole, otherwise the thread really sleeps. The sliced variant runs idle, then sleeps
 * at most 50 ms, until the steady-clock deadline passes.
 */
#include "servicefile/FixedWait.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace servicefile {

namespace {

Sleeper& installed() {
    static Sleeper sleeper;
    return sleeper;
}

} // namespace

void espera(int milliseconds) {
    if (installed()) {
        installed()(milliseconds);
        return;
    }
    // A zero or negative wait returns at once.
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

void espera(int milliseconds, const std::function<void()>& idle) {
    if (installed() || !idle) {
        espera(milliseconds);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // idle runs at least once, even for a zero wait; a 120 ms wait sleeps 50, 50 and then 20 ms.
    for (;;) {
        idle();
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
    }
}

void setSleeper(Sleeper sleeper) {
    installed() = std::move(sleeper);
}

} // namespace servicefile
