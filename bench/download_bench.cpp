// Fetches one file through the download window, shown modally as the service-file step shows it,
// and reports: seconds=<wall time of the showing> baixou=<0|1> maxrss_kb=<peak resident size>.
// Usage: download_bench URL FILE
#include "ui/DownloadWindow.h"

#include <QApplication>
#include <QLabel>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: download_bench URL FILE\n");
        return 2;
    }
    QApplication application(argc, argv);
    Taviso_download window(nullptr);
    window.Label2->setText(QStringLiteral("ServicoFiscal.exe"));
    window.url = argv[1];
    window.arq = argv[2];
    const auto start = std::chrono::steady_clock::now();
    window.exec();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("seconds=%.3f baixou=%d work_events=%d maxrss_kb=%ld\n", seconds,
                window.baixou ? 1 : 0, window.ContadorWork(), usage.ru_maxrss);
    return window.baixou ? 0 : 1;
}
