// What the service-file tests share: a real script server (MariaDB, the CTest fixture's), a real
// local database (embedded Firebird), a loopback HTTP file server, a stand-in service program and
// a stand-in "systemctl" first on PATH, all made for one test and gone after it.
#pragma once

#include "MariadbFixturePort.h"
#include "servicefile/FixedWait.h"
#include "servicefile/ServiceFileRoutines.h"
#include "servicefile/ServiceFileStep.h"
#include "servicefile/ServiceFileTexts.h"

#include "db/DbError.h"
#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "net/HttpDownload.h"
#include "platform/ProcessByName.h"

#include "HttpFileServer.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sftest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The service programs of the tests are the sleeper with a version text after it: the text, so
// that a failing comparison prints no program bytes.
inline std::string versionOf(const std::string& path) {
    if (!fs::exists(path))
        return "(missing)";
    const std::string bytes = readFile(path);
    const std::size_t at = bytes.rfind("versao ");
    return at == std::string::npos ? "(other: " + std::to_string(bytes.size()) + " bytes)"
                                   : bytes.substr(at);
}

// Written beside and renamed over: a program killed a moment ago may still hold its file against
// writing (the kernel lets go of it after the process has left the process list), and a write
// that failed silently would leave the previous case's program in place.
inline void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            throw std::runtime_error("cannot write " + part);
    }
    fs::permissions(part, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::rename(part, path);
}

inline db::ParamList serverParams(const std::string& database) {
    return {"Database=" + database,
            std::string("User_Name=") + DAU_MARIADB_USER,
            std::string("Password=") + DAU_MARIADB_PASSWORD,
            "Server=127.0.0.1",
            "DriverID=MySQL",
            "Port=" + mariadbFixturePort()};
}

// Pids of the processes running `program` (a path).
inline std::vector<pid_t> running(const std::string& program) {
    std::vector<pid_t> pids;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        const std::string exe = fs::read_symlink(it->path() / "exe", linkError).string();
        if (!linkError && exe == program)
            pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return pids;
}

inline std::string cwdOf(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
}

inline bool alive(pid_t pid) {
    std::error_code ec;
    return !fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).empty() && !ec;
}

// The user's side as the tests see it: messages recorded, downloads done by the download client
// the window uses.
class RecordingUser : public servicefile::ServiceFileUser {
  public:
    struct Download {
        std::string nome, url, arq;
    };
    std::vector<std::string> messages;
    std::vector<Download> downloads;
    // What the service file looked like when the download began.
    bool fileExistedAtDownload = false;
    // Whether the service's program ran while each message was shown.
    std::vector<bool> runningAtMessage;
    std::string servico; // the service's file, for the above
    int idles = 0;
    std::function<void()> onMessage;

    void mensagem(const std::string& text) override {
        messages.push_back(text);
        runningAtMessage.push_back(!running(servico).empty());
        if (onMessage)
            onMessage();
    }
    void processarMensagens() override { ++idles; }
    bool baixar(const std::string& nome, const std::string& url, const std::string& arq) override {
        downloads.push_back({nome, url, arq});
        fileExistedAtDownload = fs::exists(arq);
        if (url.empty())
            return false;
        try {
            net::HttpDownload().Get(url, arq);
            return true;
        } catch (const net::HttpDownloadError&) {
            return false;
        }
    }
};

class ServiceFileFixture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(mariadbFixturePort().empty()) << "no MariaDB test server: run through ctest";
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (std::string(DAU_FAKE_BIN) + ":" + savedPath).c_str(), 1);
        setenv("DAU_FAKE_SYSTEMCTL_LOG", logFile.c_str(), 1);
        setenv("DAU_FAKE_SERVICE_FILE", servico.c_str(), 1);
        for (const char* name : {"DAU_FAKE_SERVICE_STUBBORN", "DAU_FAKE_SERVICE_START",
                                 "DAU_FAKE_SERVICE_START_TIMES"})
            unsetenv(name);
        user.servico = servico;
        // A service that does not run is given 3 s here, not the 30 s of a real one.
        servicefile::setServiceStartLimit(3000);

        // Every stop is followed by a 2,000 ms wait: the wait lasts until the stop is done.
        servicefile::setSleeper([this](int milliseconds) {
            waits.push_back(milliseconds);
            if (milliseconds == 2000) {
                ++stopsAsked;
                EXPECT_TRUE(eventually([this] { return logged("stop") >= stopsAsked; }));
            }
        });

        const std::string sleeper = readFile(DAU_TEST_SLEEPER);
        versao1 = sleeper + "versao 1";
        versao2 = sleeper + "versao 2";
        novo = root.write("web/novo.exe", versao2);

        db::FirebirdConnection::createDatabase("", banco, "root", "847305");
        local.open();
        local.execute("CREATE TABLE arquivos_baixados (nome VARCHAR(60), hd VARCHAR(8), "
                      "data DATE, hora VARCHAR(8))");
        local.commit();

        db::MysqlConnection admin(serverParams("mssistema"));
        admin.open();
        admin.execute("DROP DATABASE IF EXISTS " + database);
        admin.execute("CREATE DATABASE " + database);
        remote.open();
        remote.execute("CREATE TABLE arquivos (nome VARCHAR(60), data DATE, hora TIME, "
                       "cliente INT, empresa INT, url VARCHAR(250), liberado CHAR(1))");
        server.route("/novo.exe", "{\"file\": \"" + novo + "\"}");
    }

    void TearDown() override {
        servicefile::setSleeper(nullptr);
        servicefile::setServiceStartLimit(0);
        platform::FINALIZA_PROCESSO(nome);
        for (const pid_t pid : children) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        setenv("PATH", savedPath.c_str(), 1);
        if (local.isOpen())
            local.close();
        remote.close();
        db::MysqlConnection admin(serverParams("mssistema"));
        admin.open();
        admin.execute("DROP DATABASE IF EXISTS " + database);
    }

    void versaoTable(const std::string& caminho, const std::string& extraColumns = {},
                     const std::string& extraValues = {}) {
        // Replaces the table of a previous case.
        local.execute("RECREATE TABLE VERSAO (VERSAO VARCHAR(10), CAMINHO_SERVICO VARCHAR(250)" +
                      extraColumns + ")");
        local.commit();
        local.execute("INSERT INTO VERSAO VALUES ('0050', '" + caminho + "'" + extraValues + ")");
        local.commit();
    }

    void serverRow(const std::string& data, const std::string& hora, int cliente = 0,
                   int empresa = 0, const std::string& url = {}, const char* liberado = "S") {
        remote.execute("INSERT INTO arquivos VALUES ('" + nome + "', '" + data + "', '" + hora +
                       "', " + std::to_string(cliente) + ", " + std::to_string(empresa) + ", '" +
                       (url.empty() ? server.url("/novo.exe") : url) + "', '" + liberado + "')");
    }

    // The service installed and running, started as its service manager starts it.
    void serviceRunning() {
        writeFile(servico, versao1);
        fakeSystemctl("start", fs::path(servico).parent_path().string());
        ASSERT_TRUE(eventually([this] { return platform::PROCESSO_ATIVO(nome); }));
        fs::remove(logFile);
    }

    void fakeSystemctl(const std::string& verb, const std::string& folder) {
        const std::string command = "cd '" + folder + "' && " + DAU_FAKE_BIN + "/systemctl " +
                                    verb + " " + servicefile::kServiceName;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Another copy of the service's program, started from `folder` by the test itself.
    pid_t startCopy(const std::string& folder) {
        const std::string program = folder + "/" + nome;
        writeFile(program, versao1);
        std::string seconds = "60";
        std::string path = program;
        char* argv[] = {path.data(), seconds.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
        children.push_back(pid);
        EXPECT_TRUE(eventually([&] { return !running(program).empty(); }));
        return pid;
    }

    void runStep() {
        servicefile::servicoArquivo(local, remote, user);
        local.commit();
    }

    std::vector<std::string> logLines() const {
        std::ifstream in(logFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    int logged(const std::string& verb) const {
        int count = 0;
        for (const std::string& line : logLines())
            count += line.rfind(verb + " ", 0) == 0 ? 1 : 0;
        return count;
    }
    std::string logLine(const std::string& verb, const std::string& folder) const {
        return verb + " " + servicefile::kServiceName + " " + folder;
    }

    // The local records, "nome|hd|data|hora" each.
    std::vector<std::string> records() {
        const db::ResultSet rows =
            local.query("SELECT nome, hd, data, hora FROM arquivos_baixados ORDER BY data");
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < rows.size(); ++i)
            lines.push_back(rows.value(i, "nome") + "|" + rows.value(i, "hd") + "|" +
                            rows.value(i, "data") + "|" + rows.value(i, "hora"));
        return lines;
    }

    // The service is started again from its file, in its folder.
    void expectServiceStartedFromItsFile() {
        ASSERT_TRUE(eventually([this] { return logged("start") == 1; }));
        ASSERT_TRUE(eventually([this] { return !running(servico).empty(); }));
        EXPECT_EQ(cwdOf(running(servico).front()), servicoFolder);
    }

    ScratchFolder root{true};
    HttpFileServer server;
    std::string savedPath;
    std::string nome = "Dsvc" + std::to_string(getpid()) + ".exe";
    std::string servicoFolder = root.file("servico");
    std::string servico = servicoFolder + "/" + nome;
    std::string logFile = root.file("systemctl.log");
    std::string banco = root.file("DADOS.FDB");
    std::string database = "dau_sf_" + std::to_string(getpid());
    std::string hd = servicefile::SERIAL_HD("");
    std::string versao1, versao2, novo;
    db::FirebirdConnection local{{"Database=" + banco, "DriverID=IB", "User_Name=root",
                                  "Password=847305", "SQLDialect=1", "PageSize=4096"}};
    db::MysqlConnection remote{serverParams(database)};
    RecordingUser user;
    std::vector<int> waits;
    int stopsAsked = 0;
    std::vector<pid_t> children;
};

} // namespace sftest
