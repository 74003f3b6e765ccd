/*
 * Unit tests for the free routines of the service-file step: the SQL date literal and date reader,
 * the digit-only installation number, the SQL statement builders, the user-facing texts, the disk
 * serial identifier and the two URL helpers. Each test calls a routine directly and compares its
 * result with exact expected values. Only the CHECA_URL test needs a peer: a local HttpFileServer
 * whose routes are set up before any call and whose logged requests are read back after each call.
 */
#include "servicefile/ServiceFileRoutines.h"
#include "servicefile/ServiceFileStatements.h"
#include "servicefile/ServiceFileTexts.h"

#include "HttpFileServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dates::CalendarDate;

// DATA_SQL builds the quoted literal from the year, month and day fields, month first with a
// two-digit month and day, so {2024, 3, 25} gives '03/25/2024'; the leap day and the December date
// show the fields pass through unshifted.
TEST(ServiceFileRoutines, DataSqlIsMonthFirstFromTheDatesOwnParts) {
    EXPECT_EQ(servicefile::DATA_SQL(dates::CalendarDate{2024, 3, 25}), "'03/25/2024'");
    EXPECT_EQ(servicefile::DATA_SQL(dates::CalendarDate{1999, 12, 1}), "'12/01/1999'");
    EXPECT_EQ(servicefile::DATA_SQL(dates::CalendarDate{2024, 2, 29}), "'02/29/2024'");
}

// readSqlDate accepts an ISO date, an ISO date with a time (the time is dropped) and the pinned
// local short pattern, so '25/03/2024' reads as the same day as '2024-03-25'. A padded year below
// 1000 stays year 24. February 29 of 2023, an unpadded month, empty text and a plain word all give
// nullopt.
TEST(ServiceFileRoutines, DatesAreReadAsTheClientsGiveThem) {
    // A short date as a Brazilian machine writes it.
    dates::pinDatePatterns("dd/MM/yyyy", "HH:mm:ss");
    struct Case {
        const char* text;
        std::optional<dates::CalendarDate> date;
    };
    const std::vector<Case> cases{
        {"2024-03-25", dates::CalendarDate{2024, 3, 25}},
        {"2024-03-25 14:05:09",
         dates::CalendarDate{2024, 3, 25}}, // a dialect 1 DATE carries a time
        {"25/03/2024", dates::CalendarDate{2024, 3, 25}},
        {"0024-03-25", dates::CalendarDate{24, 3, 25}},
        {"2023-02-29", std::nullopt},
        {"2024-3-25", std::nullopt},
        {"", std::nullopt},
        {"amanha", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(servicefile::readSqlDate(c.text), c.date);
    }
}

// installationNumber passes on only text made entirely of decimal digits, with leading zeros
// stripped ('007' gives '7', '000' gives '0'). Empty text, a sign, a space, a letter, a decimal
// point or a SQL fragment all give '0', so only a bare number reaches the statements that embed
// it.
TEST(ServiceFileRoutines, InstallationNumbersAreDigitsOnly) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"123", "123"}, {"0", "0"},   {"", "0"},    {"007", "7"},        {"000", "0"},
        {"-5", "0"},    {" 12", "0"}, {"12a", "0"}, {"1) or (1=1", "0"}, {"1.5", "0"},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(servicefile::installationNumber(text), number) << text;
}

// arquivosQuery always keeps the cliente=0 clause. A client other than '0' adds its client-wide
// clause with empresa=0, and only then does a company other than '0' add its own clause, so client
// '0' with company '2' gives the same text as company '0'.
TEST(ServiceFileRoutines, StatementsAreTheFixedConcatenations) {
    EXPECT_EQ(std::string(servicefile::kCaminhoServicoQuery),
              "select CAMINHO_SERVICO FROM VERSAO;");
    EXPECT_EQ(servicefile::arquivosQuery("Server.exe", "0", "0"),
              "select nome,data,hora,cliente,empresa,url from arquivos where nome='Server.exe' "
              "and (cliente=0 \r\n) and liberado='S' ");
    EXPECT_EQ(servicefile::arquivosQuery("Server.exe", "0", "2"),
              "select nome,data,hora,cliente,empresa,url from arquivos where nome='Server.exe' "
              "and (cliente=0 \r\n) and liberado='S' ");
    EXPECT_EQ(servicefile::arquivosQuery("Server.exe", "123", "0"),
              "select nome,data,hora,cliente,empresa,url from arquivos where nome='Server.exe' "
              "and (cliente=0 \r\n or (cliente=123 and empresa=0) \r\n) and liberado='S' ");
    EXPECT_EQ(servicefile::arquivosQuery("Server.exe", "123", "2"),
              "select nome,data,hora,cliente,empresa,url from arquivos where nome='Server.exe' "
              "and (cliente=0 \r\n or (cliente=123 and empresa=0) \r\n or (cliente=123 and "
              "empresa=2)\r\n) and liberado='S' ");
    // The date argument is placed as given because DATA_SQL has already quoted it, while the name,
    // hd and time are quoted by the builder itself.
    EXPECT_EQ(servicefile::arquivoBaixadoQuery("Server.exe", "1A2B3C4D"),
              "select data,hora from arquivos_baixados where nome='Server.exe' and "
              "hd='1A2B3C4D'");
    EXPECT_EQ(
        servicefile::insertArquivoBaixado("Server.exe", "1A2B3C4D", "'03/25/2024'", "14:05:09"),
        "insert into arquivos_baixados (nome,hd,data,hora) values "
        "('Server.exe','1A2B3C4D','03/25/2024','14:05:09');");
    EXPECT_EQ(
        servicefile::updateArquivoBaixado("Server.exe", "1A2B3C4D", "'03/25/2024'", "14:05:09"),
        "update arquivos_baixados set data='03/25/2024', hora='14:05:09' where "
        "nome='Server.exe' and hd='1A2B3C4D'");
    // A quote in a value stays inside its literal.
    EXPECT_EQ(servicefile::arquivoBaixadoQuery("O'Brien.exe", "X"),
              "select data,hora from arquivos_baixados where nome='O''Brien.exe' and hd='X'");
    // 'null' as the date goes in verbatim and unquoted; every other value has each embedded quote
    // doubled, as 'a''b' and '1''2' show.
    EXPECT_EQ(servicefile::updateArquivoBaixado("a'b", "h'd", "null", "1'2"),
              "update arquivos_baixados set data=null, hora='1''2' where nome='a''b' and "
              "hd='h''d'");
}

TEST(ServiceFileRoutines, MessagesAreTheSystemsOwn) {
    EXPECT_EQ(servicefile::texts::servicoEmOutraMaquina("Server.exe"),
              "Existe uma versão mais nova do DataSnap Service \"Server.exe\" execute o "
              "Atualizador no servidor do Datasnap no mínimo uma vez para baixá-lo");
    EXPECT_EQ(std::string(servicefile::texts::kServicoNaoBaixado),
              "Não foi possível baixar novo DATASNAP Service.");
}

// The size is asserted first, so the scan for characters outside digits and upper-case A to F runs
// only on an eight-character result.
TEST(ServiceFileRoutines, SerialHdIsEightUpperCaseHexDigits) {
    const std::string serial = servicefile::SERIAL_HD("C");
    ASSERT_EQ(serial.size(), 8u);
    EXPECT_EQ(serial.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The same machine always gives the same identifier, whatever the letter.
    EXPECT_EQ(servicefile::SERIAL_HD(""), serial);
}

TEST(ServiceFileRoutines, ChecaUrlPutsHttpInFrontOnlyWhenMissing) {
    EXPECT_EQ(servicefile::checaUrlAddress("host/x/Server.exe"), "http://host/x/Server.exe");
    EXPECT_EQ(servicefile::checaUrlAddress("HTTP://host/x"), "HTTP://host/x");
    EXPECT_EQ(servicefile::checaUrlAddress("http://host/x"), "http://host/x");
    EXPECT_EQ(servicefile::checaUrlAddress("https://host/x"), "http://https://host/x");
    EXPECT_EQ(servicefile::checaUrlAddress("ftp://host/http://x"), "ftp://host/http://x");
}

TEST(ServiceFileRoutines, ChecaUrlAcceptsOnly200And302) {
    // The check takes the proxy the environment names; these requests go straight out.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    HttpFileServer server;
    server.route("/200", R"({"body": "ok"})");
    server.route("/302", R"({"status": 302, "location": "/200"})");
    server.route("/301", R"({"status": 301, "location": "/200"})");
    server.route("/404", R"({"status": 404})");
    server.route("/500", R"({"status": 500})");
    // The head alone answers: a body that never comes does not hold the check.
    server.route("/lento", R"({"size": 100000, "stall_after": 10, "stall": 60})");
    const std::string hostPort = "127.0.0.1:" + std::to_string(server.port());
    struct Case {
        std::string url;
        bool reachable;
        const char* requestLine; // what the server saw; nullptr: nothing
    };
    const std::vector<Case> cases{
        {"http://" + hostPort + "/200", true, "GET /200 HTTP/1.1"},
        {hostPort + "/200", true, "GET /200 HTTP/1.1"},
        {"HTTP://" + hostPort + "/200", true, "GET /200 HTTP/1.1"},
        {"http://" + hostPort + "/302", true, "GET /302 HTTP/1.1"},
        {"http://" + hostPort + "/301", false, "GET /301 HTTP/1.1"},
        {"http://" + hostPort + "/404", false, "GET /404 HTTP/1.1"},
        {"http://" + hostPort + "/500", false, "GET /500 HTTP/1.1"},
        {"http://" + hostPort + "/lento", true, "GET /lento HTTP/1.1"},
        {"https://" + hostPort + "/200", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Counting the requests before the call lets each case see only the requests its own call
        // produced.
        const std::size_t before = server.requests().size();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(servicefile::CHECA_URL(c.url), c.reachable);
        // The ten-second bound fails the /lento case if the check waits for the stalled body
        // instead of returning once the head has arrived.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        const auto requests = server.requests();
        // A null request line means the call must leave the server's log untouched.
        if (!c.requestLine) {
            EXPECT_EQ(requests.size(), before);
            continue;
        }
        // No redirect is followed.
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.line, c.requestLine);
        // header returns every value sent under that name, so a one-element vector also checks
        // that the header was sent exactly once.
        EXPECT_EQ(request.header("User-Agent"), std::vector<std::string>{"InetURL:/1.0"});
        EXPECT_EQ(request.header("Cache-Control"), std::vector<std::string>{"no-cache"});
        EXPECT_EQ(request.header("Pragma"), std::vector<std::string>{"no-cache"});
    }
}

} // namespace
