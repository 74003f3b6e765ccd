// Stand-in for a sibling program: tests copy it under the name they need, start it and watch it
// being found and ended. It sleeps (60 s, or the seconds given as its argument) and exits 0, so a
// copy that a failed test leaves behind goes away by itself.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    long seconds = 60;
    if (argc > 1) {
        seconds = std::strtol(argv[1], nullptr, 10);
    }
    if (seconds < 0 || seconds > 600) {
        seconds = 60;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}
