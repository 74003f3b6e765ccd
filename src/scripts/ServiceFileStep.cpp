#include "scripts/ServiceFileStep.h"

#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "discovery/MarkerFiles.h"
#include "platform/Platform.h"
#include "scripts/FixedWait.h"
#include "scripts/ServiceFileRoutines.h"
#include "scripts/ServiceFileStatements.h"
#include "scripts/ServiceFileTexts.h"
#include "util/Util.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace scripts {

namespace {

struct InstallationNumbers {
    std::string cliente = "0";
    std::string empresa = "0";
};

// A column of VERSAO that the installation may lack; "0" when it has none or holds no number.
std::string versaoNumber(db::FirebirdConnection& local, const std::string& column) {
    const db::ResultSet count = local.query(versaoColumnCountQuery(column));
    if (count.empty() || count.value(0, "CT") == "0")
        return "0";
    const db::ResultSet value = local.query(versaoColumnQuery(column));
    return value.empty() ? "0" : installationNumber(value.value(0, column));
}

InstallationNumbers readInstallationNumbers(db::FirebirdConnection& local) {
    InstallationNumbers numbers;
    numbers.cliente = versaoNumber(local, "CLIENTE");
    numbers.empresa = versaoNumber(local, "EMPRESA");
    return numbers;
}

std::size_t lastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

std::string namePart(const std::string& path) {
    const std::size_t at = lastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string folderPart(const std::string& path) {
    const std::size_t at = lastSeparator(path);
    if (at == std::string::npos)
        return {};
    // A file directly in a root keeps the root's separator ("C:\", "/").
    return path.substr(0, at == 0 || (at == 2 && path[1] == ':') ? at + 1 : at);
}

// The existing file P as it is written on disk; empty for a folder or nothing.
std::optional<std::string> existingFile(const std::string& path) {
    std::optional<std::string> found = platform::findPath(path);
    std::error_code error;
    if (!found || !std::filesystem::is_regular_file(*found, error))
        return std::nullopt;
    return found;
}

// A stored or served date in the one rendering both are compared in (the whole date, whatever
// the machine's date format leaves out); empty when there is none.
std::string comparableDate(const std::optional<std::string>& value) {
    const std::optional<CalendarDate> date = value ? readSqlDate(*value) : std::nullopt;
    return date ? DATA_SQL(*date) : std::string();
}

std::optional<std::string> cell(const db::ResultSet& rows, std::string_view column) {
    if (rows.empty() || rows.isNull(0, column))
        return std::nullopt;
    return rows.value(0, column);
}

void stopService(const std::string& nome) {
    platform::controlService(platform::ServiceCommand::Stop, kServiceName);
    espera(2000);
    if (!PROCESSO_ATIVO(nome))
        return;
    platform::controlService(platform::ServiceCommand::Stop, kServiceName);
    espera(2000);
    if (!PROCESSO_ATIVO(nome))
        return;
    // Every copy of the program goes, wherever it was started from.
    FINALIZA_PROCESSO(nome);
    espera(1000);
}

// The service manager starts the service from the folder of its file.
void startService(const std::string& arquivo) {
    const std::string remembered = platform::currentFolder();
    const std::string folder = folderPart(arquivo);
    if (!folder.empty())
        platform::setCurrentFolder(folder);
    platform::controlService(platform::ServiceCommand::Start, kServiceName);
    platform::setCurrentFolder(remembered);
}

// The new file may run as the old one did (the executable bit of a POSIX file).
void keepPermissions(const std::string& from, const std::string& to) {
    std::error_code error;
    const auto permissions = std::filesystem::status(from, error).permissions();
    if (!error)
        std::filesystem::permissions(to, permissions, error);
}

} // namespace

void servicoArquivo(db::FirebirdConnection& local, db::MysqlConnection& remote,
                    ServiceFileUser& user) {
    // A VERSAO the script update has just created has no such column: it names no service file.
    const db::ResultSet hasColumn = local.query(versaoColumnCountQuery("CAMINHO_SERVICO"));
    if (hasColumn.empty() || hasColumn.value(0, "CT") == "0")
        return;
    const db::ResultSet versao = local.query(kCaminhoServicoQuery);
    const std::string caminho = versao.empty() ? std::string() : versao.value(0, "CAMINHO_SERVICO");
    if (caminho.empty())
        return;

    const InstallationNumbers numbers = readInstallationNumbers(local);
    const std::string windows = ::ExtractWindowsDir();
    const std::string hd = SERIAL_HD(windows.substr(0, 1));

    const std::string nome = namePart(caminho);
    const std::optional<std::string> arquivo = existingFile(caminho);
    if (!arquivo)
        return;

    const db::ResultSet servidor =
        remote.query(arquivosQuery(nome, numbers.cliente, numbers.empresa));
    // No row for this file: there is nothing to compare with and nothing to fetch.
    if (servidor.empty())
        return;
    const std::string rNome = servidor.value(0, "nome");
    const std::optional<std::string> rData = cell(servidor, "data");
    const std::string rHora = servidor.value(0, "hora");
    const std::string rUrl = servidor.value(0, "url");

    const db::ResultSet registro = local.query(arquivoBaixadoQuery(rNome, hd));
    const std::optional<std::string> lData = cell(registro, "data");
    const std::string lHora = registro.empty() ? std::string() : registro.value(0, "hora");

    if (discovery::convidadoMarkerPresent())
        return;

    const bool desatualizado =
        !lData || comparableDate(lData) != comparableDate(rData) || lHora != rHora;
    if (!desatualizado)
        return;

    if (!PROCESSO_ATIVO(nome)) {
        user.mensagem(texts::servicoEmOutraMaquina(nome));
        return;
    }

    stopService(nome);

    // With the marker the address is taken as it is, without asking the server first.
    std::string url;
    if (!rUrl.empty() && (discovery::naoChecaUrlMarkerPresent() || CHECA_URL(rUrl)))
        url = rUrl;

    const std::string antigo = *arquivo + "_old";
    if (platform::exists(antigo))
        platform::deleteFile(antigo);
    // Without a copy of the running version the file is not touched at all.
    bool guardado = true;
    if (platform::exists(*arquivo)) {
        guardado = platform::copyFile(*arquivo, antigo, false);
        if (guardado)
            platform::deleteFile(*arquivo);
    }

    bool baixou = false;
    if (guardado) {
        try {
            baixou = user.baixar(rNome, url, *arquivo);
        } catch (...) {
            baixou = false;
        }
    }

    if (!baixou) {
        user.mensagem(texts::kServicoNaoBaixado);
        // The service must find its file again: the copy goes back in place.
        if (guardado && !platform::exists(*arquivo) && platform::exists(antigo))
            platform::copyFile(antigo, *arquivo, false);
    } else {
        if (platform::exists(antigo))
            keepPermissions(antigo, *arquivo);
        const std::optional<CalendarDate> data = rData ? readSqlDate(*rData) : std::nullopt;
        const std::string dataSql = data ? DATA_SQL(*data) : std::string("null");
        // A record without a date is brought up to date rather than doubled.
        local.execute(registro.empty() ? insertArquivoBaixado(rNome, hd, dataSql, rHora)
                                       : updateArquivoBaixado(rNome, hd, dataSql, rHora));
    }

    startService(*arquivo);
}

} // namespace scripts
