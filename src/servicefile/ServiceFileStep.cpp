#include "servicefile/ServiceFileStep.h"

#include "runlog/RunLog.h"

#include "db/FirebirdConnection.h"
#include "db/MysqlConnection.h"
#include "discovery/MarkerFiles.h"
#include "net/FtpTempFile.h"
#include "platform/DurableFile.h"
#include "platform/Platform.h"
#include "platform/ProcessByName.h"
#include "platform/WindowsDir.h"
#include "servicefile/FixedWait.h"
#include "servicefile/ServiceFileRoutines.h"
#include "servicefile/ServiceFileStatements.h"
#include "servicefile/ServiceFileTexts.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace servicefile {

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
    const std::optional<dates::CalendarDate> date = value ? readSqlDate(*value) : std::nullopt;
    return date ? DATA_SQL(*date) : std::string();
}

std::optional<std::string> cell(const db::ResultSet& rows, std::string_view column) {
    if (rows.empty() || rows.isNull(0, column))
        return std::nullopt;
    return rows.value(0, column);
}

using Idle = std::function<void()>;

int& startLimit() {
    static int milliseconds = 0;
    return milliseconds;
}

void stopService(const std::string& nome, const Idle& idle) {
    platform::controlService(platform::ServiceCommand::Stop, kServiceName);
    espera(2000, idle);
    if (!platform::PROCESSO_ATIVO(nome))
        return;
    platform::controlService(platform::ServiceCommand::Stop, kServiceName);
    espera(2000, idle);
    if (!platform::PROCESSO_ATIVO(nome))
        return;
    // Every copy of the program goes, wherever it was started from.
    platform::FINALIZA_PROCESSO(nome);
    espera(1000, idle);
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

// A real pause of the step (never a test's sleeper), during which the window paints.
void pausa(int milliseconds, const Idle& idle) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
}

bool runsNow(const std::string& nome, const Idle& idle) {
    switch (platform::serviceState(kServiceName, idle)) {
    case platform::ServiceState::Running:
        return true;
    case platform::ServiceState::NotRunning:
        return false;
    case platform::ServiceState::Unknown:
        break;
    }
    // No service manager to ask: the program's process tells.
    return platform::PROCESSO_ATIVO(nome);
}

// Whether the service runs after its start: it must be seen running twice a second apart (a
// program that fails at once is running for a moment) within the start limit.
bool serviceRuns(const std::string& nome, const Idle& idle) {
    const int limit = startLimit() > 0 ? startLimit() : 30000;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    for (;;) {
        if (runsNow(nome, idle)) {
            pausa(1000, idle);
            if (runsNow(nome, idle))
                return true;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pausa(250, idle);
    }
}

// The new file may run as the old one did (the executable bit of a POSIX file), after a power cut
// too: a mode set and not flushed was lost with the cut, and the service then did not start from
// its whole new file.
void keepPermissions(const std::string& from, const std::string& to) {
    platform::copyPermissionsDurably(platform::systemPath(from), platform::systemPath(to));
}

// A path as it lies on disk (letter case found as Windows would), also for a missing file in an
// existing folder.
std::string onDisk(const std::string& path) {
    if (const std::optional<std::string> found = platform::findPath(path))
        return *found;
    const std::string folder = folderPart(path);
    if (folder.empty())
        return path;
    const std::optional<std::string> foundFolder = platform::findPath(folder);
    if (!foundFolder)
        return path;
    const std::string name = namePart(path);
    const char last = foundFolder->back();
    return *foundFolder +
           (last == '/' || last == '\\' ? "" : std::string(1, platform::separator())) + name;
}

// The file beside `arquivo` that a download, or a copy put back, is written into first.
std::string temporaryOf(const std::string& arquivo) {
    return arquivo + net::kTempSuffix;
}

enum class Restore { Done, BackupNotWhole, Failed };

// Puts the copy `arquivo`_old back in place of `arquivo`, whatever is there: copied beside it
// first, flushed and then moved over it, so that the file is never half written, not even by a
// power cut (a run ended in the middle leaves the temporary file, which the next run notices).
// Only a whole copy goes back: as large as the file it was made from when that is known
// (`madeFrom`, bytes), else a program of this system. The copy stays as it was.
Restore restoreOld(const std::string& arquivo, std::int64_t madeFrom = -1) {
    const std::string antigo = onDisk(arquivo + "_old");
    const std::string alvo = onDisk(arquivo);
    const std::int64_t size = platform::fileSize(platform::systemPath(antigo));
    if (size <= 0 || (madeFrom >= 0 && size != madeFrom) || !platform::beginsAsProgram(antigo))
        return Restore::BackupNotWhole;
    if (!platform::copyFileDurably(platform::systemPath(antigo), platform::systemPath(alvo)))
        return Restore::Failed;
    keepPermissions(antigo, alvo);
    return Restore::Done;
}

// The message of a copy that could not be put back.
std::string naoRestaurado(Restore outcome, const std::string& arquivo) {
    const std::string arquivoTexto = platform::systemTextToUtf8(arquivo);
    const std::string copiaTexto = platform::systemTextToUtf8(arquivo + "_old");
    return outcome == Restore::BackupNotWhole
               ? texts::copiaIncompleta(arquivoTexto, copiaTexto)
               : texts::antigoNaoRestaurado(arquivoTexto, copiaTexto);
}

// Messages wait until the file is whole and the service was started: shown in this order then.
class Mensagens {
  public:
    void add(std::string text) { texts_.push_back(std::move(text)); }
    void show(ServiceFileUser& user) {
        for (const std::string& text : texts_)
            user.mensagem(text);
        texts_.clear();
    }

  private:
    std::vector<std::string> texts_;
};

// What a run ended in the middle of the swap left: the service file missing, or the temporary
// file of a download (or of a copy put back) beside it, and the copy of the previous version
// there. That copy goes back in place and the service is started. False when the step should
// not go on (the service does not run after all).
bool repairInterruptedSwap(const std::string& caminho, const std::string& nome,
                           ServiceFileUser& user, const Idle& idle) {
    const std::string antigo = caminho + "_old";
    const bool missing = !existingFile(caminho);
    const bool temporary = platform::exists(temporaryOf(onDisk(caminho)));
    if ((!missing && !temporary) || !existingFile(antigo))
        return true;
    Mensagens mensagens;
    const std::string nomeTexto = platform::systemTextToUtf8(nome);
    if (temporary)
        platform::deleteFile(temporaryOf(onDisk(caminho)));
    const Restore restored = restoreOld(caminho);
    if (restored == Restore::Done) {
        mensagens.add(texts::trocaInterrompidaDesfeita(nomeTexto));
    } else {
        runlog::error("Cópia anterior do arquivo de serviço não recolocada: " +
                      platform::systemTextToUtf8(antigo));
        mensagens.add(naoRestaurado(restored, caminho));
    }
    startService(onDisk(caminho));
    const bool runs = serviceRuns(nome, idle);
    if (!runs)
        mensagens.add(texts::servicoParado(kServiceName));
    mensagens.show(user);
    return runs;
}

// Moves the current file aside and fetches the new one in its place (the service is stopped);
// true when the new file is in place. A download that failed, or gave something that is no
// program, is undone here.
bool swapFile(const std::string& arquivo, const std::string& rNome, const std::string& rUrl,
              ServiceFileUser& user, Mensagens& mensagens, const Idle& idle) {
    // With the marker the address is taken as it is, without asking the server first.
    std::string url;
    if (!rUrl.empty() && (discovery::naoChecaUrlMarkerPresent() || CHECA_URL(rUrl, idle)))
        url = rUrl;

    // The copy of the running version is whole on the disk before the file is touched, and the
    // file itself stays until the download's new file, on the disk too, is moved over it.
    const std::string antigo = onDisk(arquivo + "_old");
    const std::int64_t tamanho = platform::fileSize(platform::systemPath(arquivo));
    if (!platform::copyFileDurably(platform::systemPath(arquivo), platform::systemPath(antigo))) {
        mensagens.add(texts::copiaNaoFeita(platform::systemTextToUtf8(arquivo),
                                           platform::systemTextToUtf8(antigo)));
        return false;
    }

    bool baixou = false;
    try {
        baixou = user.baixar(rNome, url, arquivo);
    } catch (...) {
        baixou = false;
    }
    // Only a program of this system is put in the service's place.
    if (baixou && existingFile(arquivo) && platform::beginsAsProgram(arquivo)) {
        keepPermissions(antigo, arquivo);
        return true;
    }
    mensagens.add(texts::kServicoNaoBaixado);
    // The service must find its file again: the copy goes back in place.
    const Restore restored = restoreOld(arquivo, tamanho);
    if (restored != Restore::Done)
        mensagens.add(naoRestaurado(restored, arquivo));
    return false;
}

// A time as text without its fraction of a second: a server column TIME(3) gives
// "14:05:09.123", which the local record's column does not take, and the version is told by
// the second.
std::string horaTexto(const std::string& hora) {
    const std::size_t dot = hora.find('.');
    if (dot == std::string::npos || hora.find(':') == std::string::npos || hora.find(':') > dot)
        return hora;
    return hora.substr(0, dot);
}

} // namespace

void setServiceStartLimit(int milliseconds) {
    startLimit() = milliseconds;
}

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
    const Idle idle = [&user] { user.processarMensagens(); };

    const InstallationNumbers numbers = readInstallationNumbers(local);
    const std::string windows = platform::ExtractWindowsDir();
    const std::string hd = SERIAL_HD(windows.substr(0, 1));

    const std::string nome = namePart(caminho);
    if (!repairInterruptedSwap(caminho, nome, user, idle))
        return;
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
    const std::string rHora = horaTexto(servidor.value(0, "hora"));
    const std::string rUrl = servidor.value(0, "url");

    const db::ResultSet registro = local.query(arquivoBaixadoQuery(rNome, hd));
    const std::optional<std::string> lData = cell(registro, "data");
    const std::string lHora =
        registro.empty() ? std::string() : horaTexto(registro.value(0, "hora"));

    if (discovery::convidadoMarkerPresent())
        return;

    // A record matches a row without a date when it has none either: installed once, not at
    // every run.
    const bool desatualizado =
        registro.empty() || comparableDate(lData) != comparableDate(rData) || lHora != rHora;
    runlog::info(
        "Arquivo de serviço " + platform::systemTextToUtf8(rNome) + ": registro local " +
        (registro.empty() ? std::string("(nenhum)") : lData.value_or("(sem data)") + " " + lHora) +
        ", servidor " + rData.value_or("(sem data)") + " " + rHora +
        (desatualizado ? " - desatualizado" : " - em dia"));
    if (!desatualizado)
        return;

    if (!platform::PROCESSO_ATIVO(nome)) {
        runlog::warning("Serviço " + platform::systemTextToUtf8(nome) + " não roda nesta máquina");
        user.mensagem(texts::servicoEmOutraMaquina(platform::systemTextToUtf8(nome)));
        return;
    }

    // From the stop on, every way out ends with a whole file and the service started; the
    // messages come after that.
    Mensagens mensagens;
    bool novo = false; // the downloaded file is in place
    // What the copy of the running version must hold to be put back.
    const std::int64_t tamanhoAnterior = platform::fileSize(platform::systemPath(*arquivo));
    try {
        runlog::info("Parando o serviço " + std::string(kServiceName) + " para trocar " +
                     platform::systemTextToUtf8(*arquivo));
        stopService(nome, idle);
        novo = swapFile(*arquivo, rNome, rUrl, user, mensagens, idle);
    } catch (...) {
        if (!existingFile(*arquivo) || platform::exists(temporaryOf(*arquivo)))
            restoreOld(*arquivo, tamanhoAnterior);
        startService(*arquivo);
        throw;
    }
    const std::string arquivoTexto = platform::systemTextToUtf8(*arquivo);
    runlog::info(novo ? "Arquivo de serviço trocado pela nova versão: " + arquivoTexto
                      : "Arquivo de serviço não trocado: " + arquivoTexto);
    startService(*arquivo);
    bool runs = serviceRuns(nome, idle);
    runlog::info(runs ? std::string("Serviço iniciado e em execução")
                      : std::string("Serviço não está em execução após o início"));
    if (novo && !runs) {
        // The new version does not run: the previous one goes back and is started again.
        stopService(nome, idle);
        const Restore restored = restoreOld(*arquivo, tamanhoAnterior);
        if (restored == Restore::Done) {
            mensagens.add(texts::novoNaoExecutou(platform::systemTextToUtf8(rNome)));
        } else {
            mensagens.add(naoRestaurado(restored, *arquivo));
        }
        novo = false;
        startService(*arquivo);
        runs = serviceRuns(nome, idle);
        runlog::warning(std::string("Nova versão do serviço não executou; versão anterior de "
                                    "volta, em execução: ") +
                        (runs ? "sim" : "não"));
    }
    if (!runs)
        mensagens.add(texts::servicoParado(kServiceName));
    mensagens.show(user);

    // Recorded only for a new version that runs; a failed one is tried again at the next run.
    if (novo) {
        const std::optional<dates::CalendarDate> data = rData ? readSqlDate(*rData) : std::nullopt;
        const std::string dataSql = data ? DATA_SQL(*data) : std::string("null");
        // A record without a date is brought up to date rather than doubled.
        local.execute(registro.empty() ? insertArquivoBaixado(rNome, hd, dataSql, rHora)
                                       : updateArquivoBaixado(rNome, hd, dataSql, rHora));
        runlog::info("Registro do arquivo de serviço gravado: " + dataSql + " " + rHora);
    }
}

} // namespace servicefile
