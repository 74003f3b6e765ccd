// The service-file step as the script-update window runs it: its own two connections, its message
// boxes and the download window it owns.
#include "ServiceFileFixture.h"

#include "MessageRecorder.h"
#include "scripts/ScriptConnections.h"
#include "scriptserver/HostTest.h"
#include "servicefile/ServiceFileStep.h"
#include "ui/DownloadWindow.h"
#include "ui/ScriptPanel.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace sftest;

class AguardeServiceFile : public ServiceFileFixture {
  protected:
    void SetUp() override {
        ServiceFileFixture::SetUp();
        // No resolution service: the window falls back to its built-in address at once.
        scriptserver::HostTest::setResolutionServiceForTests("127.0.0.1", 1);
        scriptserver::HostTest::resetAddressCacheForTests();
        connections = std::make_unique<scripts::ScriptConnections>();
        connections->setUp("");
        window = std::make_unique<Taguarde>(nullptr, *connections);
        connections->local.setClientLibrary({});
        connections->local.params().set(0, "Database=" + banco);
        connections->remote.setClientLibrary({});
        const db::ParamList server = serverParams(database);
        for (std::size_t i = 0; i < server.entries().size(); ++i)
            connections->remote.params().set(i, server.at(i));
    }
    void TearDown() override {
        window.reset();
        connections.reset();
        scriptserver::HostTest::resetAddressCacheForTests();
        ServiceFileFixture::TearDown();
    }

    // Runs the step with both of the window's connections open, as the script run does, noting
    // each download window that shows up.
    void runWindowStep() {
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            auto* shown = qobject_cast<Taviso_download*>(QApplication::activeModalWidget());
            if (shown && (downloadWindows.empty() || downloadWindows.back().window != shown))
                downloadWindows.push_back({shown, shown->Label2->text(), shown->parentWidget()});
        });
        watch.start();
        connections->local.open();
        connections->remote.open();
        servicefile::ServiceFileUser& user = *window;
        servicefile::servicoArquivo(connections->local, connections->remote, user);
        connections->local.close();
        connections->remote.close();
        local.commit();
    }

    struct Shown {
        Taviso_download* window;
        QString label2;
        QWidget* owner;
    };
    std::unique_ptr<scripts::ScriptConnections> connections;
    std::unique_ptr<Taguarde> window;
    MessageRecorder boxes;
    std::vector<Shown> downloadWindows;
};

TEST_F(AguardeServiceFile, NewerVersionIsFetchedInTheDownloadWindowOwnedByTheScriptWindow) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");

    runWindowStep();

    EXPECT_TRUE(boxes.messages().empty());
    ASSERT_EQ(downloadWindows.size(), 1u);
    EXPECT_EQ(downloadWindows[0].label2, QString::fromStdString(nome));
    EXPECT_EQ(downloadWindows[0].owner, window.get());
    EXPECT_EQ(versionOf(servico), "versao 2");
    EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
    EXPECT_EQ(records(),
              std::vector<std::string>{nome + "|" + hd + "|2024-03-25 00:00:00|14:05:09"});
    expectServiceStartedFromItsFile();
}

TEST_F(AguardeServiceFile, MessagesGoToPlainMessageBoxes) {
    // Not running here: the user is sent to the service's machine.
    writeFile(servico, versao1);
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    runWindowStep();
    EXPECT_EQ(boxes.messages(),
              std::vector<std::string>{servicefile::texts::servicoEmOutraMaquina(nome)});
    EXPECT_TRUE(downloadWindows.empty());

    // Running, but the address is gone: the download window fetches nothing.
    boxes.shown.clear();
    serviceRunning();
    server.route("/novo.exe", R"({"status": 404})");
    runWindowStep();
    EXPECT_EQ(boxes.messages(),
              std::vector<std::string>{"Não foi possível baixar novo DATASNAP Service."});
    EXPECT_EQ(downloadWindows.size(), 1u);
    EXPECT_EQ(versionOf(servico), "versao 1");
    expectServiceStartedFromItsFile();
}

// With the real waits (2 s after the stop, the start check), the window goes on painting: its
// timers keep firing all through the step.
TEST_F(AguardeServiceFile, StepWaitsKeepTheWindowPainting) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    servicefile::setSleeper(nullptr);
    using Clock = std::chrono::steady_clock;
    Clock::duration longestGap{};
    Clock::time_point last = Clock::now();
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longestGap = std::max(longestGap, now - last);
        last = now;
    });
    ticker.start();
    const auto start = Clock::now();

    runWindowStep();

    ticker.stop();
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(2));
    // A 20 ms timer; a gap of seconds would be a frozen window (the step waits 2 s at once).
    EXPECT_LT(longestGap, std::chrono::milliseconds(1500));
    EXPECT_EQ(versionOf(servico), "versao 2");
    expectServiceStartedFromItsFile();
}

// The download window's close box during the transfer cancels it: the running version is put
// back, the service started, and then the user is told.
TEST_F(AguardeServiceFile, CloseBoxCancelsTheDownloadAndTheServiceRunsTheOldFile) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    // Half a minute of transfer if nothing stopped it.
    server.route("/novo.exe", R"({"file": ")" + novo + R"(", "chunk": 2000, "chunk_delay": 1})");
    QTimer closer;
    closer.setInterval(100);
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        auto* shown = qobject_cast<Taviso_download*>(QApplication::activeModalWidget());
        if (shown && shown->Transferindo() && shown->ProgressBar1->value() > 0) {
            shown->close();
            closer.stop();
        }
    });
    closer.start();
    bool runningAtMessage = false;
    boxes.onMessage = [this, &runningAtMessage] { runningAtMessage = !running(servico).empty(); };
    const auto start = std::chrono::steady_clock::now();

    runWindowStep();

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(boxes.messages(),
              std::vector<std::string>{"Não foi possível baixar novo DATASNAP Service."});
    EXPECT_TRUE(runningAtMessage);
    EXPECT_EQ(versionOf(servico), "versao 1");
    EXPECT_TRUE(records().empty());
    expectServiceStartedFromItsFile();
}

} // namespace
