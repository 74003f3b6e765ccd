// Takes the updater's installation lock for the folder given, reports whether it got it by
// writing "held" or "busy" to the marker file given, and keeps it 60 s (tests end it sooner).
#include "platform/InstanceLock.h"

#include <chrono>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    platform::InstanceLock lock(argv[1]);
    { std::ofstream(std::string(argv[2]) + ".tmp") << (lock.held() ? "held" : "busy"); }
    std::rename((std::string(argv[2]) + ".tmp").c_str(), argv[2]);
    std::this_thread::sleep_for(std::chrono::seconds(60));
    return 0;
}
