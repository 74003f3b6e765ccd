#include "scripts/FixedWait.h"

#include <chrono>
#include <thread>
#include <utility>

namespace scripts {

namespace {

// Empty until setSleeper installs a function, and created on first use.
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
    // Without a sleeper, zero or negative waits return at once; an installed sleeper receives them
    // unchanged.
    if (milliseconds > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

void setSleeper(Sleeper sleeper) {
    installed() = std::move(sleeper);
}

} // namespace scripts
