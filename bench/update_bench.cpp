// One update run of "Atualizar agora" against a local FTP server, timed.
//
//   update_bench FTP_ROOT INSTALL_FOLDER [DELAY_MS]
//
// DELAY_MS makes the FTP server answer every command that much late (a long way to the server).
// With DAU_BENCH_FTP_PORT set, no FTP server is started: the run talks to the one listening on
// 127.0.0.1 at that port (another daemon, user "remsup", password "senhabench", serving FTP_ROOT),
// and fetched, commands and sizes print as -1.
// FTP_ROOT holds fiscal/ (with its Arquivos_dlls and NFe subfolders). INSTALL_FOLDER is the
// installation: made when missing, and what it already holds is kept, so a second call measures
// a run with nothing to fetch. The script server (MariaDB) and the FTP server are started before
// the clock starts; the clock covers Tfrmdaltraupdate::ATUALIZA_ARQUIVOS() alone.
//
// Prints one line: seconds=<whole run> files_seconds=<until the script update window shows>
// fetched=<RETR commands> maxrss_kb=<peak resident size of this process>
// cpu_seconds=<user + system time of this process, set-up included> commands=<commands the
// server received> sizes=<SIZE commands, one per entry>.
#include "../tests/fixtures/FtpTestServer.h"
#include "../tests/ui/MessageRecorder.h"
#include "../tests/ui/UpdateRunScriptServer.h"

#include "scripts/HostTest.h"
#include "scripts/uAguarde.h"
#include "scripts/uAguardeMessages.h"
#include "shell/Sleeper.h"
#include "shell/untfrmdaltraupdate.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const std::string ftpPassword = "senhabench";

// The stored form of a password, as the principal table holds it.
std::string scramble(int shift, const std::string& plain) {
    std::string value = std::to_string(shift);
    for (char c : plain) {
        value += static_cast<char>((static_cast<unsigned char>(c) + 3 * shift) % 256);
    }
    return value;
}

// Notes when the script update window first shows: the files are done by then.
class ShowClock : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !shown) {
            shown = true;
            at = Clock::now();
        }
        return QObject::eventFilter(watched, event);
    }
    bool shown = false;
    Clock::time_point at;
};

void writeFile(const QString& path, const QByteArray& content) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) < 0) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

int run(const QString& ftpRoot, const QString& installFolder, int delayMs) {
    scripts::setMessageReceiver([](const std::string&) {});
    // Nothing listens on the discard port: address resolution falls back at once.
    HostTest::setResolutionServiceForTests("127.0.0.1", 9);
    HostTest::resetAddressCacheForTests();
    shell::setSleeper([](int) {});
    MessageRecorder boxes;

    if (!QDir().mkpath(installFolder + QStringLiteral("/Arquivos_Dlls"))) {
        throw std::runtime_error("cannot make " + installFolder.toStdString());
    }
    const QString root = QDir(installFolder).absolutePath();
    QDir::setCurrent(root);
    writeFile(QStringLiteral("Sys_info.INI"),
              "BANCO DE DADOSLOJA1\r\nlinha 2\r\nlinha 3\r\n" +
                  QDir::toNativeSeparators(root + QStringLiteral("/Arquivos_Dlls/")).toUtf8() +
                  "\r\n");

    std::optional<FtpTestServer> server;
    int ftpPort = qEnvironmentVariableIntValue("DAU_BENCH_FTP_PORT");
    if (ftpPort == 0) {
        FtpServerOptions options;
        options.delayMs = delayMs;
        server.emplace(QDir(ftpRoot).absolutePath().toStdString(), ftpPassword, options);
        ftpPort = server->port();
    }
    writeFile(QStringLiteral("atualiza.cfg"),
              "127.0.0.1\r\n" + QByteArray::number(ftpPort) + "\r\nTRUE\r\n\r\n");

    UpdateRunScriptServer scriptServer;
    const QString failure = scriptServer.start();
    if (!failure.isEmpty()) {
        throw std::runtime_error(failure.toStdString());
    }
    auto window = std::make_unique<Tfrmdaltraupdate>();
    auto* scriptsWindow = new Taguarde(window.get(), "");
    db::ParamList& params = scriptsWindow->Database1.params();
    params.set(1, std::string("User_Name=") + UpdateRunScriptServer::user);
    params.set(2, std::string("Password=") + UpdateRunScriptServer::password);
    params.set(3, "Server=127.0.0.1");
    params.set(5, "Port=" + std::to_string(scriptServer.port()));
    scriptsWindow->Database1.open();
    scriptsWindow->Database1.execute(
        "create table principal (senha_ftp varchar(40), senha_ftp2 varchar(40))");
    scriptsWindow->Database1.execute("insert into principal values ('" + scramble(2, ftpPassword) +
                                     "', '')");
    ShowClock shows;
    scriptsWindow->installEventFilter(&shows);
    aguarde = scriptsWindow;

    const Clock::time_point start = Clock::now();
    window->ATUALIZA_ARQUIVOS();
    const Clock::time_point end = Clock::now();

    const QString status = window->lblstatus->text();
    if (status != QString::fromUtf8("Atualização finalizada com sucesso.") ||
        !boxes.shown.empty()) {
        std::fprintf(
            stderr, "run did not succeed: %s%s\n", status.toStdString().c_str(),
            boxes.shown.empty() ? "" : (" / " + boxes.shown.front().text.toStdString()).c_str());
        return 1;
    }
    const std::vector<std::string> commands =
        server ? server->commands() : std::vector<std::string>{};
    const auto count = [&](auto&& which) -> long {
        return server ? static_cast<long>(std::count_if(commands.begin(), commands.end(), which))
                      : -1L;
    };
    const long fetched = count([](const std::string& c) { return c.rfind("RETR ", 0) == 0; });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto cpu = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    const long sizes = count([](const std::string& c) { return c.rfind("SIZE ", 0) == 0; });
    const long sent =
        count([](const std::string& c) { return c != "CONNECT" && c != "DISCONNECT"; });
    std::printf("seconds=%.3f files_seconds=%.3f fetched=%ld maxrss_kb=%ld cpu_seconds=%.3f "
                "commands=%ld sizes=%ld\n",
                secondsBetween(start, end), secondsBetween(start, shows.shown ? shows.at : end),
                fetched, usage.ru_maxrss, cpu(usage.ru_utime) + cpu(usage.ru_stime), sent, sizes);
    window.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The window is real but nobody looks at it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: update_bench FTP_ROOT INSTALL_FOLDER [DELAY_MS]\n");
        return 2;
    }
    try {
        return run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                   argc == 4 ? std::atoi(argv[3]) : 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "update_bench: %s\n", error.what());
        return 1;
    }
}
