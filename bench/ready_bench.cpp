// The updater's start, timed: its own entry sequence (offscreen), with the confirmation clicked
// as soon as it shows, up to the main window's ready prompt "Clique em Atualizar agora ou
// pressione <ENTER>."; then "Sair". Run in the installation folder (bench/ready_run.sh lays one
// out with its script server and local database).
//
// Prints one line of wall-clock instants (CLOCK_REALTIME, nanoseconds), so that the caller can
// count from the moment it started the process:
//   main_ns=<main entered> app_ns=<QApplication made> confirmation_ns=<confirmation shown>
//   click_ns=<confirmed> ready_ns=<prompt shown>
// Exit code 1 with the text on stderr when a message box shows instead of the prompt.
#include "ui/ConfirmationWindow.h"
#include "ui/EntrySequence.h"
#include "ui/MainWindow.h"
#include "ui/widgets/PanelStatusBar.h"
#include "update/DiscoveryStatusText.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long realtimeNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long confirmationNs = 0;
long long clickNs = 0;
long long readyNs = 0;

// Looks at the windows every millisecond: the updater's own steps run on this thread, so the
// check comes as soon as a step hands the thread back.
void poll() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        if (auto* confirmation = qobject_cast<TForm1*>(window)) {
            if (clickNs == 0 && QApplication::activeModalWidget() == confirmation) {
                confirmationNs = realtimeNs();
                if (!confirmation->CheckBox1->isChecked()) {
                    confirmation->CheckBox1->click();
                }
                clickNs = realtimeNs();
                confirmation->BitBtn1->click();
                return; // the click may have closed windows of the list
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(window)) {
            std::fprintf(stderr, "ready_bench: message instead of the prompt: %s\n",
                         qPrintable(box->text()));
            std::fflush(stderr);
            std::_Exit(1);
        } else if (auto* main = qobject_cast<Tfrmdaltraupdate*>(window)) {
            if (readyNs == 0 && main->Button1->isEnabled() &&
                main->StatusBar1->text() == QString::fromUtf8(update::discoveryStatusText(
                                                update::DiscoveryOutcome::Status::ClickUpdate))) {
                readyNs = realtimeNs();
                main->Button3->click();
                return; // "Sair" destroys the script-update window, a window of the list
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const long long mainNs = realtimeNs();
    QApplication application(argc, argv);
    const long long appNs = realtimeNs();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &poll);
    timer.start(1);
    ui::executaSequencia();
    if (readyNs == 0) {
        std::fprintf(stderr, "ready_bench: the prompt never showed\n");
        return 1;
    }
    std::printf("main_ns=%lld app_ns=%lld confirmation_ns=%lld click_ns=%lld ready_ns=%lld\n",
                mainNs, appNs, confirmationNs, clickNs, readyNs);
    return 0;
}
