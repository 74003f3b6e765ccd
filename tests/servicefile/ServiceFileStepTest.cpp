// The service-file step against a real script server (MariaDB), a real local database (embedded
// Firebird), a loopback HTTP file server, a stand-in service program and a stand-in "systemctl".
#include "scripts/ServiceFileStep.h"
#include "scripts/FixedWait.h"
#include "scripts/ServiceFileRoutines.h"
#include "scripts/ServiceFileTexts.h"

#include "db/DbError.h"
#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "net/HttpDownload.h"
#include "util/Util.h"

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
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The service programs of the tests are the sleeper with a version text after it: the text, so
// that a failing comparison prints no program bytes.
std::string versionOf(const std::string& path) {
    if (!fs::exists(path))
        return "(missing)";
    const std::string bytes = readFile(path);
    const std::size_t at = bytes.rfind("versao ");
    return at == std::string::npos ? "(other: " + std::to_string(bytes.size()) + " bytes)"
                                   : bytes.substr(at);
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

std::string mariadbPort() {
    std::ifstream file(std::string(DAU_MARIADB_DIR) + "/port");
    std::string port;
    file >> port;
    return port;
}

db::ParamList serverParams(const std::string& database) {
    return {"Database=" + database,
            std::string("User_Name=") + DAU_MARIADB_USER,
            std::string("Password=") + DAU_MARIADB_PASSWORD,
            "Server=127.0.0.1",
            "DriverID=MySQL",
            "Port=" + mariadbPort()};
}

// Pids of the processes running `program` (a path).
std::vector<pid_t> running(const std::string& program) {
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

std::string cwdOf(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
}

bool alive(pid_t pid) {
    std::error_code ec;
    return !fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).empty() && !ec;
}

// The user's side as the tests see it: messages recorded, downloads done by the download client
// the window uses.
class RecordingUser : public scripts::ServiceFileUser {
  public:
    struct Download {
        std::string nome, url, arq;
    };
    std::vector<std::string> messages;
    std::vector<Download> downloads;
    // What the service file looked like when the download began.
    bool fileExistedAtDownload = false;

    void mensagem(const std::string& text) override { messages.push_back(text); }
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

class ServiceFileStep : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(mariadbPort().empty()) << "no MariaDB test server: run through ctest";
        for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (std::string(DAU_FAKE_BIN) + ":" + savedPath).c_str(), 1);
        setenv("DAU_FAKE_SYSTEMCTL_LOG", logFile.c_str(), 1);
        setenv("DAU_FAKE_SERVICE_FILE", servico.c_str(), 1);
        unsetenv("DAU_FAKE_SERVICE_STUBBORN");

        // Every stop is followed by a 2,000 ms wait: the wait lasts until the stop is done.
        scripts::setSleeper([this](int milliseconds) {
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
        scripts::setSleeper(nullptr);
        FINALIZA_PROCESSO(nome);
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
        ASSERT_TRUE(eventually([this] { return PROCESSO_ATIVO(nome); }));
        fs::remove(logFile);
    }

    void fakeSystemctl(const std::string& verb, const std::string& folder) {
        const std::string command = "cd '" + folder + "' && " + DAU_FAKE_BIN + "/systemctl " +
                                    verb + " " + scripts::kServiceName;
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
        scripts::servicoArquivo(local, remote, user);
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
        return verb + " " + scripts::kServiceName + " " + folder;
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
    std::string hd = scripts::SERIAL_HD("");
    std::string versao1, versao2, novo;
    db::FirebirdConnection local{{"Database=" + banco, "DriverID=IB", "User_Name=root",
                                  "Password=847305", "SQLDialect=1", "PageSize=4096"}};
    db::MysqlConnection remote{serverParams(database)};
    RecordingUser user;
    std::vector<int> waits;
    int stopsAsked = 0;
    std::vector<pid_t> children;
};

TEST_F(ServiceFileStep, NoServiceFileMeansNoServerQuery) {
    // Without the server's table any query there would fail.
    remote.execute("DROP TABLE arquivos");
    fs::create_directories(root.file("pasta.exe"));
    for (const std::string& caminho :
         {std::string(), root.file("nao_existe.exe"), root.file("pasta.exe")}) {
        SCOPED_TRACE(caminho);
        versaoTable(caminho);
        EXPECT_NO_THROW(runStep());
        EXPECT_TRUE(user.messages.empty());
        EXPECT_TRUE(user.downloads.empty());
    }
}

TEST_F(ServiceFileStep, GuestMachineQueriesBothSidesButReplacesNothing) {
    root.write("convidado.cfg");
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    // The local record is still looked up: without its table the step fails.
    local.execute("DROP TABLE arquivos_baixados");
    local.commit();
    EXPECT_THROW(runStep(), db::DbError);
    local.rollback();
    local.execute("CREATE TABLE arquivos_baixados (nome VARCHAR(60), hd VARCHAR(8), "
                  "data DATE, hora VARCHAR(8))");
    local.commit();

    runStep();

    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(versionOf(servico), "versao 1");
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(records().empty());
}

TEST_F(ServiceFileStep, SameDateAndTimeChangeNothing) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    local.execute("insert into arquivos_baixados (nome,hd,data,hora) values ('" + nome + "','" +
                  hd + "','03/25/2024','14:05:09');");
    local.commit();

    runStep();

    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(records().size(), 1u);
}

TEST_F(ServiceFileStep, ClientAndCompanyNumbersChooseTheServerRows) {
    // The service does not run here, so a qualifying row shows up as the message naming the file.
    struct Case {
        const char* name;
        std::string columns; // extra VERSAO columns
        std::string values;
        int cliente;
        int empresa;
        bool qualifies;
    };
    const std::string both = ", CLIENTE VARCHAR(10), EMPRESA INTEGER";
    const std::vector<Case> cases{
        {"no columns, row for everyone", "", "", 0, 0, true},
        {"no columns, row of a client", "", "", 123, 0, false},
        {"client 123 without company column, its row", ", CLIENTE INTEGER", ", 123", 123, 0, true},
        {"client 123 without company column, a company's row", ", CLIENTE INTEGER", ", 123", 123, 2,
         false},
        {"client 123 company 0, a company's row", both, ", '123', 0", 123, 2, false},
        {"client 123 company 2, its row", both, ", '123', 2", 123, 2, true},
        {"client 123 company 2, the client's row", both, ", '123', 2", 123, 0, true},
        {"client 123 company 2, another client's row", both, ", '124', 2", 123, 2, false},
        {"client that is no number reads as 0", both, ", '123 or 1=1', 2", 123, 2, false},
        {"client that is no number, row for everyone", both, ", '12a', 2", 0, 0, true},
        {"empty client", both, ", '', 2", 0, 0, true},
    };
    writeFile(servico, versao1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versaoTable(servico, c.columns, c.values);
        remote.execute("DELETE FROM arquivos");
        serverRow("2024-03-25", "14:05:09", c.cliente, c.empresa);
        user.messages.clear();

        runStep();

        if (c.qualifies) {
            EXPECT_EQ(user.messages,
                      std::vector<std::string>{scripts::texts::servicoEmOutraMaquina(nome)});
        } else {
            EXPECT_TRUE(user.messages.empty());
        }
    }
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ServiceFileStep, ServiceRunningElsewhereOnlyTellsTheUser) {
    writeFile(servico, versao1);
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");

    runStep();

    EXPECT_EQ(user.messages,
              std::vector<std::string>{"Existe uma versão mais nova do DataSnap Service \"" + nome +
                                       "\" execute o Atualizador no servidor do Datasnap no "
                                       "mínimo uma vez para baixá-lo"});
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_TRUE(logLines().empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(versionOf(servico), "versao 1");
    EXPECT_FALSE(fs::exists(servico + "_old"));
    EXPECT_TRUE(records().empty());
    EXPECT_TRUE(waits.empty());
}

TEST_F(ServiceFileStep, NewerVersionIsSwappedRecordedAndStartedAgain) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    // An older copy makes room for the current file.
    writeFile(servico + "_old", "bem antigo");
    const pid_t before = running(servico).front();

    runStep();

    EXPECT_TRUE(user.messages.empty());
    ASSERT_EQ(user.downloads.size(), 1u);
    EXPECT_EQ(user.downloads[0].nome, nome);
    EXPECT_EQ(user.downloads[0].url, server.url("/novo.exe"));
    EXPECT_EQ(user.downloads[0].arq, servico);
    EXPECT_FALSE(user.fileExistedAtDownload);
    EXPECT_EQ(versionOf(servico), "versao 2");
    EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
    EXPECT_EQ(records(),
              std::vector<std::string>{nome + "|" + hd + "|2024-03-25 00:00:00|14:05:09"});
    EXPECT_EQ(waits, std::vector<int>{2000});
    EXPECT_FALSE(alive(before));
    expectServiceStartedFromItsFile();
    EXPECT_EQ(logLines(), (std::vector<std::string>{logLine("stop", root.path()),
                                                    logLine("start", servicoFolder)}));
    // The current folder is the installation root again.
    EXPECT_EQ(fs::current_path().string(), root.path());
    // The check, then the download.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("User-Agent"), std::vector<std::string>{"InetURL:/1.0"});
    EXPECT_EQ(requests[1].header("User-Agent"),
              std::vector<std::string>{"Mozilla/3.0 (compatible; Indy Library)"});

    // A second version: the record is updated, not doubled.
    const std::string versao3 = versao1 + "versao 3";
    writeFile(novo, versao3);
    remote.execute("UPDATE arquivos SET data='2024-04-01', hora='08:00:00'");
    fs::remove(logFile);
    waits.clear();
    stopsAsked = 0;

    runStep();

    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(versionOf(servico), "versao 3");
    EXPECT_EQ(versionOf(servico + "_old"), "versao 2");
    EXPECT_EQ(records(),
              std::vector<std::string>{nome + "|" + hd + "|2024-04-01 00:00:00|08:00:00"});
    expectServiceStartedFromItsFile();

    // Nothing newer: the third run leaves everything alone.
    fs::remove(logFile);
    runStep();
    EXPECT_EQ(user.downloads.size(), 2u);
    EXPECT_TRUE(logLines().empty());
}

TEST_F(ServiceFileStep, ServiceThatKeepsRunningIsEndedEveryCopy) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    setenv("DAU_FAKE_SERVICE_STUBBORN", "1", 1);
    const pid_t service = running(servico).front();
    const pid_t copy = startCopy(root.file("outra"));

    runStep();

    EXPECT_EQ(waits, (std::vector<int>{2000, 2000, 1000}));
    EXPECT_FALSE(alive(service));
    EXPECT_FALSE(alive(copy));
    EXPECT_EQ(versionOf(servico), "versao 2");
    unsetenv("DAU_FAKE_SERVICE_STUBBORN");
    expectServiceStartedFromItsFile();
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{logLine("stop", root.path()), logLine("stop", root.path()),
                                        logLine("start", servicoFolder)}));
}

TEST_F(ServiceFileStep, AddressIsCheckedUnlessTheMarkerSaysOtherwise) {
    server.route("/sumiu.exe", R"({"status": 404})");
    server.route("/movido.exe", R"({"status": 301, "location": "/novo.exe"})");
    server.route("/cortado.exe", R"({"size": 100000, "cut_at": 5000})");
    const std::string base = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        const char* name;
        std::string url;
        bool marker;
        bool fetched;
        std::vector<std::string> agents; // of the requests that reached the server
    };
    const std::string check = "InetURL:/1.0";
    const std::string download = "Mozilla/3.0 (compatible; Indy Library)";
    const std::vector<Case> cases{
        {"reachable without scheme", base + "/novo.exe", false, true, {check, download}},
        {"404 is unreachable", "http://" + base + "/sumiu.exe", false, false, {check}},
        {"301 is unreachable", "http://" + base + "/movido.exe", false, false, {check}},
        {"https is checked as http://https://", "https://" + base + "/novo.exe", false, false, {}},
        {"marker: taken unchecked", "http://" + base + "/novo.exe", true, true, {download}},
        {"marker: a broken transfer fails",
         "http://" + base + "/cortado.exe",
         true,
         false,
         {download}},
    };
    versaoTable(servico);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serviceRunning();
        fs::remove(root.file("nao_checa_url.cfg"));
        if (c.marker)
            root.write("nao_checa_url.cfg");
        remote.execute("DELETE FROM arquivos");
        serverRow("2024-03-25", "14:05:09", 0, 0, c.url);
        local.execute("DELETE FROM arquivos_baixados");
        local.commit();
        const std::size_t before = server.requests().size();
        user = RecordingUser();
        stopsAsked = 0;

        runStep();

        std::vector<std::string> agents;
        const auto requests = server.requests();
        for (std::size_t i = before; i < requests.size(); ++i)
            agents.push_back(requests[i].header("User-Agent").at(0));
        EXPECT_EQ(agents, c.agents);
        ASSERT_EQ(user.downloads.size(), 1u);
        if (c.fetched) {
            EXPECT_EQ(user.downloads[0].url, c.url);
            EXPECT_TRUE(user.messages.empty());
            EXPECT_EQ(versionOf(servico), "versao 2");
            EXPECT_EQ(records().size(), 1u);
        } else {
            // A failed download keeps the running version and no record.
            EXPECT_EQ(user.messages,
                      std::vector<std::string>{"Não foi possível baixar novo DATASNAP Service."});
            EXPECT_EQ(versionOf(servico), "versao 1");
            EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
            EXPECT_TRUE(records().empty());
        }
        if (!c.marker && !c.fetched) {
            EXPECT_EQ(user.downloads[0].url, "");
        }
        expectServiceStartedFromItsFile();
        FINALIZA_PROCESSO(nome);
        ASSERT_TRUE(eventually([this] { return !PROCESSO_ATIVO(nome); }));
    }
}

TEST_F(ServiceFileStep, FailedDownloadKeepsTheOldRecord) {
    serviceRunning();
    versaoTable(servico);
    server.route("/novo.exe", R"({"status": 404})");
    serverRow("2024-04-01", "08:00:00");
    local.execute("insert into arquivos_baixados (nome,hd,data,hora) values ('" + nome + "','" +
                  hd + "','03/25/2024','14:05:09');");
    local.commit();

    runStep();

    EXPECT_EQ(user.messages, std::vector<std::string>{scripts::texts::kServicoNaoBaixado});
    EXPECT_EQ(records(),
              std::vector<std::string>{nome + "|" + hd + "|2024-03-25 00:00:00|14:05:09"});
    EXPECT_EQ(versionOf(servico), "versao 1");
    expectServiceStartedFromItsFile();
}

TEST_F(ServiceFileStep, FileWithoutServerRowIsLeftAlone) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09", 0, 0, {}, "N"); // not released

    runStep();

    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_TRUE(logLines().empty());
    EXPECT_FALSE(fs::exists(servico + "_old"));
    EXPECT_EQ(versionOf(servico), "versao 1");
}

TEST_F(ServiceFileStep, NoCopyMeansNoDeleteAndNoDownload) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    // A folder in the way of the copy: it can be neither deleted as a file nor copied over.
    fs::create_directories(servico + "_old");

    runStep();

    EXPECT_EQ(user.messages, std::vector<std::string>{scripts::texts::kServicoNaoBaixado});
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_EQ(versionOf(servico), "versao 1");
    EXPECT_TRUE(records().empty());
    // Only the reachability check reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
    expectServiceStartedFromItsFile();
}

TEST_F(ServiceFileStep, RecordWithoutDateIsUpdatedNotDoubled) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    local.execute("insert into arquivos_baixados (nome,hd,data,hora) values ('" + nome + "','" +
                  hd + "',null,'14:05:09');");
    local.commit();

    runStep();

    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(versionOf(servico), "versao 2");
    EXPECT_EQ(records(),
              std::vector<std::string>{nome + "|" + hd + "|2024-03-25 00:00:00|14:05:09"});
    expectServiceStartedFromItsFile();
}

} // namespace
