// The service-file step against its real peers (see ServiceFileFixture.h).
#include "ServiceFileFixture.h"

namespace {

using namespace sftest;

class ServiceFileStep : public ServiceFileFixture {};

// Each of the three paths (empty, a missing file and a folder) must end the step before any server
// query. EXPECT_NO_THROW shows this, because the server's arquivos table is gone.
TEST_F(ServiceFileStep, NoServiceFileMeansNoServerQuery) {
    // Without the server's table any query there would fail.
    remote.execute("DROP TABLE arquivos");
    // A folder named like the executable exists on disk but is not a file, so it counts as no
    // service file.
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

// With the convidado.cfg marker present, the step still reads both databases, yet the file, the
// log, the server and the local records stay untouched.
TEST_F(ServiceFileStep, GuestMachineQueriesBothSidesButReplacesNothing) {
    root.write("convidado.cfg");
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    // The local record is still looked up: without its table the step fails.
    local.execute("DROP TABLE arquivos_baixados");
    local.commit();
    EXPECT_THROW(runStep(), db::DbError);
    // After the expected DbError, the rollback runs before the table is recreated and committed
    // with the columns the step reads.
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

// A local record with the server row's date and time, written month first as DATA_SQL writes it,
// means nothing is newer. There is no check request, no download and still a single record.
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
    // CLIENTE is text in these cases so that values which are not numbers can be stored and shown
    // to read as client 0.
    const std::string both = ", CLIENTE VARCHAR(10), EMPRESA INTEGER";
    // A row qualifies when it is for everyone (client 0), for the configured client with company
    // 0, or for the configured client and company. A CLIENTE that is not purely digits counts as
    // 0, so then only a row for everyone qualifies.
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
    // The service file must exist, otherwise the step ends at once, as the first test shows.
    writeFile(servico, versao1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        versaoTable(servico, c.columns, c.values);
        // Clearing arquivos here and the messages below leaves one server row and an empty message
        // list for each case.
        remote.execute("DELETE FROM arquivos");
        serverRow("2024-03-25", "14:05:09", c.cliente, c.empresa);
        user.messages.clear();

        runStep();

        if (c.qualifies) {
            EXPECT_EQ(user.messages,
                      std::vector<std::string>{servicefile::texts::servicoEmOutraMaquina(nome)});
        } else {
            EXPECT_TRUE(user.messages.empty());
        }
    }
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_TRUE(logLines().empty());
}

// The file is present but the service is not running on this machine, so a newer server row only
// yields the message: nothing is stopped, copied, downloaded, recorded or waited on.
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

// This is the full replacement path. The URL is checked, the current file is copied over the older
// _old copy, one wait of 2000 is recorded, the new file is downloaded under the original name, the
// record is written and the service is started again.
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
    // The running version stays under its name until the new one is whole on the disk.
    EXPECT_TRUE(user.fileExistedAtDownload);
    EXPECT_EQ(versionOf(servico), "versao 2");
    EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
    EXPECT_EQ(records(),
              std::vector<std::string>{nome + "|" + hd + "|2024-03-25 00:00:00|14:05:09"});
    EXPECT_EQ(waits, std::vector<int>{2000});
    EXPECT_FALSE(alive(before));
    expectServiceStartedFromItsFile();
    // The stop entry carries the installation root and the start entry the service's own folder,
    // so the start runs from the folder holding the file.
    EXPECT_EQ(logLines(), (std::vector<std::string>{logLine("stop", root.path()),
                                                    logLine("start", servicoFolder)}));
    // The current folder is the installation root again.
    EXPECT_EQ(fs::current_path().string(), root.path());
    // The check, then the download.
    const auto requests = server.requests();
    // The two requests are told apart by User-Agent: the reachability check comes first, then the
    // download.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("User-Agent"), std::vector<std::string>{"InetURL:/1.0"});
    EXPECT_EQ(requests[1].header("User-Agent"),
              std::vector<std::string>{"Mozilla/3.0 (compatible; Indy Library)"});

    // A second version: the record is updated, not doubled.
    const std::string versao3 = versao1 + "versao 3";
    // New content under a later server date and time makes the second run newer than the stored
    // record.
    writeFile(novo, versao3);
    remote.execute("UPDATE arquivos SET data='2024-04-01', hora='08:00:00'");
    // The log, waits and stop count are reset so that the second run's checks see only its own
    // effects.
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
    // The download count stays at two, so the third run asked for none.
    EXPECT_EQ(user.downloads.size(), 2u);
    EXPECT_TRUE(logLines().empty());
}

// With DAU_FAKE_SERVICE_STUBBORN set and a second copy started from another folder, the step must
// still end both processes. The waits of 2000, 2000 and 1000 and the two stop log lines show it
// went round more than once before restarting.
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

// The nao_checa_url.cfg marker skips the reachability check, so only the download request is sent.
// Without it the check comes first, and a refused address means no download request at all.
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
        // Each round starts the service here and ends it at the bottom, so every case begins with
        // one running process.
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
        // A download is handed to the user in every case; when the check refuses the address, the
        // URL passed is empty, as checked below.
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
            // The _old copy already holds version 1, so the copy is made before the download and
            // is kept when the download fails.
            EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
            EXPECT_TRUE(records().empty());
        }
        if (!c.marker && !c.fetched) {
            EXPECT_EQ(user.downloads[0].url, "");
        }
        expectServiceStartedFromItsFile();
        // Ending the restarted service and waiting until it is gone lets the next round's
        // serviceRunning start from a clean state.
        platform::FINALIZA_PROCESSO(nome);
        ASSERT_TRUE(eventually([this] { return !platform::PROCESSO_ATIVO(nome); }));
    }
}

// A 404 on the new file leaves the stored record with its old date and time and keeps version 1,
// yet the service is still started again.
TEST_F(ServiceFileStep, FailedDownloadKeepsTheOldRecord) {
    serviceRunning();
    versaoTable(servico);
    server.route("/novo.exe", R"({"status": 404})");
    serverRow("2024-04-01", "08:00:00");
    local.execute("insert into arquivos_baixados (nome,hd,data,hora) values ('" + nome + "','" +
                  hd + "','03/25/2024','14:05:09');");
    local.commit();

    runStep();

    EXPECT_EQ(user.messages, std::vector<std::string>{servicefile::texts::kServicoNaoBaixado});
    EXPECT_EQ(records(),
              std::vector<std::string>{nome + "|" + hd + "|2024-03-25 00:00:00|14:05:09"});
    EXPECT_EQ(versionOf(servico), "versao 1");
    expectServiceStartedFromItsFile();
}

// A server row with liberado 'N' does not match, so the step acts as if the server had no row for
// the file.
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

// The copy failure message is shown while the service still runs, and no download follows; the
// service is still started again afterwards.
TEST_F(ServiceFileStep, NoCopyMeansNoDeleteAndNoDownload) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    // A folder in the way of the copy: it can be neither deleted as a file nor copied over.
    fs::create_directories(servico + "_old");

    runStep();

    EXPECT_EQ(user.messages, std::vector<std::string>{
                                 servicefile::texts::copiaNaoFeita(servico, servico + "_old")});
    EXPECT_EQ(user.runningAtMessage, std::vector<bool>{true});
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_EQ(versionOf(servico), "versao 1");
    EXPECT_TRUE(records().empty());
    // Only the reachability check reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
    expectServiceStartedFromItsFile();
}

// A local record whose date is null still exists, so the step updates it with the server's date
// rather than inserting a second record.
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
