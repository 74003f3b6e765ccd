// The service-file swap under faults: bad answers, a start that fails or hangs, a run killed in
// the middle, a full disk and odd server columns. Whatever happens after the stop, the service
// ends up running from a whole file, and the record names only a version that runs.
#include "ServiceFileFixture.h"

#include "net/FtpTempFile.h"

#include "PythonServer.h"

#include <stdexcept>
#include <sys/resource.h>

namespace {

using namespace sftest;

class ServiceFileStepSafety : public ServiceFileFixture {
  protected:
    // The running version is back in place, whole, and the service runs it from its folder.
    void expectOldVersionRunning() {
        EXPECT_EQ(versionOf(servico), "versao 1");
        EXPECT_FALSE(fs::exists(servico + net::kTempSuffix));
        ASSERT_TRUE(eventually([this] { return !running(servico).empty(); }));
        EXPECT_EQ(cwdOf(running(servico).front()), servicoFolder);
    }

    // Ends the service and whatever the stand-in started, for the next case.
    void stopEverything() {
        platform::FINALIZA_PROCESSO(nome);
        ASSERT_TRUE(eventually([this] { return !platform::PROCESSO_ATIVO(nome); }));
    }
};

// Each answer of the server that does not bring the whole program: the running version stays,
// the service runs it again before the message, and no record is written.
TEST_F(ServiceFileStepSafety, BadAnswersNeverReplaceTheService) {
    const std::size_t half = versao2.size() / 2;
    struct Case {
        const char* name;
        std::string route;
    };
    const std::vector<Case> cases{
        {"empty body", R"({"body": ""})"},
        {"short text page", R"({"body": ")" + std::string(62, 'x') + R"("})"},
        {"no length, cut at half", R"({"file": ")" + novo + R"(", "no_length": true, "cut_at": )" +
                                       std::to_string(half) + "}"},
        {"no length, whole", R"({"file": ")" + novo + R"(", "no_length": true})"},
        {"length, cut at half",
         R"({"file": ")" + novo + R"(", "cut_at": )" + std::to_string(half) + "}"},
        {"chunks, cut at half",
         R"({"file": ")" + novo + R"(", "chunked": true, "cut_at": )" + std::to_string(half) + "}"},
        {"page of an error", R"({"status": 500, "body": "erro interno"})"},
    };
    versaoTable(servico);
    // The address check asks elsewhere: only the download meets the bad answer.
    root.write("nao_checa_url.cfg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serviceRunning();
        server.route("/novo.exe", c.route);
        remote.execute("DELETE FROM arquivos");
        serverRow("2024-03-25", "14:05:09");
        user = RecordingUser();
        user.servico = servico;
        stopsAsked = 0;

        runStep();

        ASSERT_EQ(user.downloads.size(), 1u);
        EXPECT_EQ(user.messages, std::vector<std::string>{servicefile::texts::kServicoNaoBaixado});
        EXPECT_EQ(user.runningAtMessage, std::vector<bool>{true});
        EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
        EXPECT_TRUE(records().empty());
        expectOldVersionRunning();
        stopEverything();
    }

    // The same file in chunks, whole, is taken.
    serviceRunning();
    server.route("/novo.exe", R"({"file": ")" + novo + R"(", "chunked": true})");
    user = RecordingUser();
    stopsAsked = 0;
    runStep();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_EQ(versionOf(servico), "versao 2");
    EXPECT_EQ(records().size(), 1u);
}

// A new version the service manager does not get running: the previous version goes back and is
// started again, then the user is told; nothing is recorded, so the next run tries again.
TEST_F(ServiceFileStepSafety, NewVersionThatDoesNotRunIsTakenBack) {
    server.route("/falha.exe", R"({"body": "#!/bin/sh\nexit 1\n"})");
    struct Case {
        const char* name;
        const char* startMode;  // of the stand-in service manager
        const char* startTimes; // how many starts behave so; empty: all
        std::string url;
        std::vector<std::string> messages;
        bool runsAtTheEnd;
    };
    const std::vector<Case> cases{
        {"start fails once", "fail", "1", {}, {servicefile::texts::novoNaoExecutou(nome)}, true},
        {"start hangs once", "hang", "1", {}, {servicefile::texts::novoNaoExecutou(nome)}, true},
        {"program ends at once",
         "",
         "",
         server.url("/falha.exe"),
         {servicefile::texts::novoNaoExecutou(nome)},
         true},
        {"start always fails",
         "fail",
         "",
         {},
         {servicefile::texts::novoNaoExecutou(nome),
          servicefile::texts::servicoParado("DodiDidoDarorudUve")},
         false},
    };
    versaoTable(servico);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serviceRunning();
        fs::remove(logFile + ".starts");
        setenv("DAU_FAKE_SERVICE_START", c.startMode, 1);
        setenv("DAU_FAKE_SERVICE_START_TIMES", c.startTimes, 1);
        remote.execute("DELETE FROM arquivos");
        serverRow("2024-03-25", "14:05:09", 0, 0, c.url);
        user = RecordingUser();
        user.servico = servico;
        stopsAsked = 0;

        runStep();

        EXPECT_EQ(user.messages, c.messages);
        EXPECT_EQ(user.runningAtMessage, std::vector<bool>(c.messages.size(), c.runsAtTheEnd));
        EXPECT_EQ(versionOf(servico), "versao 1");
        EXPECT_TRUE(records().empty());
        // Stopped for the swap, started, stopped again, the old version started.
        EXPECT_EQ(logged("stop"), 2);
        EXPECT_EQ(logged("start"), 2);
        if (c.runsAtTheEnd)
            expectOldVersionRunning();
        EXPECT_GT(user.idles, 0);
        unsetenv("DAU_FAKE_SERVICE_START");
        unsetenv("DAU_FAKE_SERVICE_START_TIMES");
        stopEverything();
    }
}

// What a run ended in the middle of the swap leaves is undone first thing by the next run: the
// previous version back in place and the service started; then the step goes on as usual.
TEST_F(ServiceFileStepSafety, LeftoversOfAnInterruptedSwapAreRepairedFirst) {
    struct Case {
        const char* name;
        bool fileThere;
        bool temporaryThere;
    };
    const std::vector<Case> cases{
        {"file missing", false, false},
        {"file missing, part of the download beside it", false, true},
        {"part of a copy put back beside the file", true, true},
    };
    versaoTable(servico);
    // Nothing newer on the server: after the repair the step has nothing more to do.
    serverRow("2024-03-25", "14:05:09");
    local.execute("insert into arquivos_baixados (nome,hd,data,hora) values ('" + nome + "','" +
                  hd + "','03/25/2024','14:05:09');");
    local.commit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(servico + "_old", versao1);
        fs::remove(servico);
        if (c.fileThere)
            writeFile(servico, versao1.substr(0, 1000));
        if (c.temporaryThere)
            writeFile(servico + net::kTempSuffix, versao2.substr(0, 3000));
        fs::remove(logFile);
        user = RecordingUser();
        user.servico = servico;

        runStep();

        EXPECT_EQ(user.messages,
                  std::vector<std::string>{servicefile::texts::trocaInterrompidaDesfeita(nome)});
        EXPECT_EQ(user.runningAtMessage, std::vector<bool>{true});
        EXPECT_EQ(logLines(), std::vector<std::string>{logLine("start", servicoFolder)});
        EXPECT_TRUE(user.downloads.empty());
        EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
        expectOldVersionRunning();
        stopEverything();
    }

    // A copy that a power cut left empty (an earlier version copied it without flushing) is not
    // put back over the missing file: the user is told that it is incomplete.
    writeFile(servico + "_old", "");
    fs::remove(servico);
    user = RecordingUser();
    user.servico = servico;
    runStep();
    ASSERT_FALSE(user.messages.empty());
    EXPECT_EQ(user.messages.front(),
              servicefile::texts::copiaIncompleta(servico, servico + "_old"));
    EXPECT_FALSE(fs::exists(servico));
    EXPECT_TRUE(user.downloads.empty());
    stopEverything();

    // A file in place with an _old copy beside it is the normal state after a swap.
    writeFile(servico + "_old", versao1);
    writeFile(servico, versao1);
    serviceRunning();
    writeFile(servico + "_old", "bem antigo");
    user = RecordingUser();
    runStep();
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(logLines().empty());
    EXPECT_EQ(versionOf(servico), "versao 1");
}

// The step in a child process, killed while the new file is half received. The next run puts the
// previous version back, starts the service, and then fetches the new one properly.
TEST_F(ServiceFileStepSafety, RunKilledMidDownloadIsRepairedByTheNextRun) {
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    root.write("nao_checa_url.cfg");
    // About 100 KB a second: the child is killed long before the end.
    server.route("/novo.exe", R"({"file": ")" + novo + R"(", "chunk": 10000, "chunk_delay": 0.1})");
    // The child's own local database: this process's engine holds the test's.
    setenv("DAU_SF_CHILD_BANCO", root.file("FILHO.FDB").c_str(), 1);
    setenv("DAU_SF_CHILD_SERVICO", servico.c_str(), 1);
    setenv("DAU_SF_CHILD_DATABASE", database.c_str(), 1);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=ServiceFileStepChild.DISABLED_RunsTheStep";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    children.push_back(child);
    const std::string temporary = servico + net::kTempSuffix;
    ASSERT_TRUE(eventually(
        [&] {
            std::error_code ec;
            return fs::file_size(temporary, ec) > 20000 && !ec;
        },
        60s));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    children.clear();
    // What the killed run left: the service stopped, its file as it was, a whole copy of it, and
    // part of the new one.
    EXPECT_TRUE(running(servico).empty());
    EXPECT_EQ(versionOf(servico), "versao 1");
    EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
    EXPECT_TRUE(fs::exists(temporary));

    server.route("/novo.exe", R"({"file": ")" + novo + R"("})");
    fs::remove(logFile);
    stopsAsked = 0;
    runStep();

    EXPECT_EQ(user.messages,
              std::vector<std::string>{servicefile::texts::trocaInterrompidaDesfeita(nome)});
    EXPECT_EQ(user.runningAtMessage, std::vector<bool>{true});
    EXPECT_EQ(logLines(), (std::vector<std::string>{logLine("start", servicoFolder),
                                                    logLine("stop", root.path()),
                                                    logLine("start", servicoFolder)}));
    EXPECT_EQ(versionOf(servico), "versao 2");
    EXPECT_EQ(versionOf(servico + "_old"), "versao 1");
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(records().size(), 1u);
    ASSERT_TRUE(eventually([this] { return !running(servico).empty(); }));
    EXPECT_EQ(cwdOf(running(servico).front()), servicoFolder);
}

// The child of the test above (run only when that test starts it).
TEST(ServiceFileStepChild, DISABLED_RunsTheStep) {
    const char* banco = std::getenv("DAU_SF_CHILD_BANCO");
    const char* database = std::getenv("DAU_SF_CHILD_DATABASE");
    const char* servico = std::getenv("DAU_SF_CHILD_SERVICO");
    ASSERT_TRUE(banco && database && servico);
    db::FirebirdConnection::createDatabase("", banco, "root", "847305");
    db::FirebirdConnection local{{std::string("Database=") + banco, "DriverID=IB", "User_Name=root",
                                  "Password=847305", "SQLDialect=1", "PageSize=4096"}};
    db::MysqlConnection remote{serverParams(database)};
    local.open();
    local.execute("CREATE TABLE arquivos_baixados (nome VARCHAR(60), hd VARCHAR(8), "
                  "data DATE, hora VARCHAR(8))");
    local.execute("CREATE TABLE VERSAO (VERSAO VARCHAR(10), CAMINHO_SERVICO VARCHAR(250))");
    local.commit();
    local.execute(std::string("INSERT INTO VERSAO VALUES ('0050', '") + servico + "')");
    local.commit();
    remote.open();
    RecordingUser user;
    servicefile::servicoArquivo(local, remote, user);
}

// A full disk while the running version is copied aside: the part copied is removed, the file is
// left as it is, nothing is fetched, and the service runs again before the message.
TEST_F(ServiceFileStepSafety, FullDiskWhileCopyingAsideKeepsTheFile) {
    // A service file bigger than the files this process may write now.
    versao1 += std::string(256 * 1024, 'p') + "versao 1";
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_IGN);
    // From the stop on, until the message, files stop growing at 64 KB.
    servicefile::setSleeper([&](int milliseconds) {
        waits.push_back(milliseconds);
        if (milliseconds != 2000)
            return;
        ++stopsAsked;
        EXPECT_TRUE(eventually([this] { return logged("stop") >= stopsAsked; }));
        rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    });
    user.onMessage = [&] { setrlimit(RLIMIT_FSIZE, &saved); };

    runStep();
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(user.messages, std::vector<std::string>{
                                 servicefile::texts::copiaNaoFeita(servico, servico + "_old")});
    EXPECT_EQ(user.runningAtMessage, std::vector<bool>{true});
    EXPECT_FALSE(fs::exists(servico + "_old"));
    EXPECT_EQ(readFile(servico), versao1);
    EXPECT_TRUE(user.downloads.empty());
    EXPECT_TRUE(records().empty());
    expectServiceStartedFromItsFile();
}

// Odd columns of the server's row: a time with milliseconds and a row without a date are each
// installed once, recorded, and the next run leaves them alone.
TEST_F(ServiceFileStepSafety, OddServerColumnsAreInstalledOnce) {
    struct Case {
        const char* name;
        std::string horaColumn;
        std::string data; // SQL literal
        std::string hora;
        std::string record;
    };
    const std::vector<Case> cases{
        {"TIME(3)", "TIME(3)", "'2024-03-25'", "14:05:09.123",
         nome + "|" + hd + "|2024-03-25 00:00:00|14:05:09"},
        {"no date", "TIME", "NULL", "14:05:09", nome + "|" + hd + "||14:05:09"},
    };
    versaoTable(servico);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serviceRunning();
        remote.execute("DROP TABLE arquivos");
        remote.execute("CREATE TABLE arquivos (nome VARCHAR(60), data DATE, hora " + c.horaColumn +
                       ", cliente INT, empresa INT, url VARCHAR(250), liberado CHAR(1))");
        remote.execute("INSERT INTO arquivos VALUES ('" + nome + "', " + c.data + ", '" + c.hora +
                       "', 0, 0, '" + server.url("/novo.exe") + "', 'S')");
        local.execute("DELETE FROM arquivos_baixados");
        local.commit();
        user = RecordingUser();
        user.servico = servico;
        stopsAsked = 0;

        runStep();

        EXPECT_TRUE(user.messages.empty());
        EXPECT_EQ(versionOf(servico), "versao 2");
        EXPECT_EQ(records(), std::vector<std::string>{c.record});
        expectServiceStartedFromItsFile();

        // The next run finds it installed.
        fs::remove(logFile);
        runStep();
        EXPECT_EQ(user.downloads.size(), 1u);
        EXPECT_TRUE(logLines().empty());
        stopEverything();
        writeFile(servico, versao1);
    }
}

// An error once the new version is in place (here the local record's column is too short for the
// time) still ends with the new version running: the record comes after the start.
TEST_F(ServiceFileStepSafety, RecordErrorAfterAGoodDownloadLeavesTheNewVersionRunning) {
    local.execute("DROP TABLE arquivos_baixados");
    local.execute("CREATE TABLE arquivos_baixados (nome VARCHAR(60), hd VARCHAR(8), "
                  "data DATE, hora VARCHAR(5))");
    local.commit();
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09");

    EXPECT_THROW(runStep(), db::DbError);

    local.rollback();
    EXPECT_EQ(versionOf(servico), "versao 2");
    EXPECT_TRUE(user.messages.empty());
    expectServiceStartedFromItsFile();
}

// An exception while the service is stopped (here from the window's message processing during
// the address check against a server that never answers) goes on to the caller only after the
// service was started again from its whole file.
TEST_F(ServiceFileStepSafety, ExceptionWhileStoppedStartsTheServiceFirst) {
    PythonServer silent(DAU_SILENT_SERVER, {"5080"});
    const std::vector<std::string> address = silent.stateLines("address");
    ASSERT_EQ(address.size(), 1u);
    struct ThrowingUser : RecordingUser {
        void processarMensagens() override { throw std::runtime_error("janela fechada"); }
    } throwing;
    throwing.servico = servico;
    serviceRunning();
    versaoTable(servico);
    serverRow("2024-03-25", "14:05:09", 0, 0, "http://" + address[0] + ":5080/novo.exe");

    EXPECT_THROW(servicefile::servicoArquivo(local, remote, throwing), std::runtime_error);

    EXPECT_TRUE(throwing.messages.empty());
    EXPECT_TRUE(throwing.downloads.empty());
    EXPECT_EQ(logged("stop"), 1);
    expectOldVersionRunning();
    EXPECT_EQ(logged("start"), 1);
    EXPECT_TRUE(records().empty());
}

} // namespace
