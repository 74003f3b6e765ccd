#include "update/FileUpdateRun.h"

#include "update/FetchWithRetries.h"
#include "update/LauncherFiles.h"
#include "update/SatPrograms.h"

#include "discovery/SysInfoFile.h"
#include "ftpupdate/ListingParser.h"
#include "ftpupdate/PathWords.h"
#include "ftpupdate/RemoteFileComparison.h"
#include "net/FtpTempFile.h"
#include "net/FtpUrl.h"
#include "platform/DurableFile.h"
#include "platform/FileTimes.h"
#include "platform/Platform.h"
#include "platform/ReplaceQueue.h"
#include "runlog/RunLog.h"
#include "util/DateTime.h"
#include "util/Failure.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace update {

namespace {

std::string junta(const std::string& folder, const std::string& name) {
    return folder + platform::separator() + name;
}

bool isDots(const std::string& name) {
    return name == "." || name == "..";
}

// A name that would land outside the folder being updated, name no file in it at all, could be
// cut or continued on its way to the server or the file system (NUL, line breaks and every other
// control character), or is the name of a fetch's temporary file.
bool nomeInseguro(const std::string& name) {
    if (!net::safeRemoteName(name) || net::isTemporaryName(name)) {
        return true;
    }
    // "C:name" is relative to another drive's current folder.
    return name.size() >= 2 && name[1] == ':';
}

// The listed size of the first plain file named `name`, or -1.
std::int64_t listedSize(const std::vector<ftpupdate::ListingEntry>& listing,
                        const std::string& name) {
    const auto found = std::find_if(listing.begin(), listing.end(), [&](const auto& entry) {
        return entry.name == name && entry.size >= 0;
    });
    return found == listing.end() ? -1 : found->size;
}

// Listed sizes by name, made at the first entry fetched by another name than its listed one (the
// last word of a line): a hostile listing of such lines then costs no search per line.
class SizesByName {
  public:
    explicit SizesByName(const std::vector<ftpupdate::ListingEntry>& listing) : listing_(listing) {}
    std::int64_t operator()(const std::string& name) {
        if (!made_) {
            for (auto it = listing_.rbegin(); it != listing_.rend(); ++it) {
                if (it->size >= 0) {
                    sizes_[it->name] = it->size; // the first listed wins
                }
            }
            made_ = true;
        }
        const auto found = sizes_.find(name);
        return found == sizes_.end() ? -1 : found->second;
    }

  private:
    const std::vector<ftpupdate::ListingEntry>& listing_;
    std::unordered_map<std::string, std::int64_t> sizes_;
    bool made_ = false;
};

std::string minusculas(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Fetches of a killed run leave their temporary files; no later run keeps them, but for the kept
// starts named in `guardar` (lower case): those of files still listed with the same size and time.
void removeTemporarios(const std::vector<std::string>& guardar = {}) {
    std::error_code erro;
    std::vector<std::filesystem::path> sobras;
    for (std::filesystem::directory_iterator it(".", erro);
         !erro && it != std::filesystem::directory_iterator(); it.increment(erro)) {
        const std::string nome = it->path().filename().string();
        if (net::isTemporaryName(nome) && it->is_regular_file(erro) &&
            std::find(guardar.begin(), guardar.end(), minusculas(nome)) == guardar.end()) {
            sobras.push_back(it->path());
        }
    }
    for (const auto& sobra : sobras) {
        std::filesystem::remove(sobra, erro);
    }
}

// For the run log: the file fetched, its size and how long it took. A file of a folder's queue
// may not be in place yet: the size checked against the listing is the one told then.
void logFetched(const std::string& name, const std::string& path, std::int64_t listedSize,
                std::chrono::steady_clock::duration took) {
    const std::int64_t bytes =
        listedSize >= 0 ? listedSize : platform::fileSize(platform::systemPath(path));
    const double seconds = std::chrono::duration<double>(took).count();
    char tempo[32];
    std::snprintf(tempo, sizeof tempo, "%.1f", seconds);
    runlog::info("Arquivo baixado: " + name + " (" +
                 (bytes < 0 ? std::string("?") : std::to_string(bytes)) + " bytes, " + tempo +
                 " s)");
}

// The listed version a kept start of `entry` belongs to.
net::ListedVersion version(const RemoteEntry& entry) {
    return {entry.size, entry.remoteTime};
}

// The texts of the launcher's copy.
std::string copiaNaoGuardada() {
    return std::string("Não foi possível guardar a cópia ") + kLauncherOldFile + "; " +
           kLauncherFile + " não foi trocado.";
}

} // namespace

FileUpdateRun::FileUpdateRun(FileUpdateUi& ui, net::FtpClient& ftp, std::string launcherPath,
                             StoredFtpPassword storedPassword)
    : ui_(ui), ftp_(ftp), launcherPath_(std::move(launcherPath)),
      storedPassword_(std::move(storedPassword)) {}

FileUpdateRun::Folder FileUpdateRun::list(RemoteFolder which) {
    Folder folder;
    folder.which = which;
    folder.listing = ftpupdate::parseListing(ftp_.List(), util::now());
    ui_.listingReceived(which, folder.listing);
    return folder;
}

// Each entry is judged here, once, by the name it is fetched by; its node shows the answer.
void FileUpdateRun::judge(Folder& folder, bool nameFromLine) {
    folder.local = ftpupdate::LocalFolderIndex(".");
    SizesByName sizesByName(folder.listing);
    for (int t = 0; t < static_cast<int>(folder.listing.size()); ++t) {
        const ftpupdate::ListingEntry& listed = folder.listing[static_cast<std::size_t>(t)];
        if (isDots(listed.name)) {
            continue;
        }
        if (folder.first == -1) {
            folder.first = t;
        }
        RemoteEntry entry;
        entry.node = static_cast<int>(folder.entries.size());
        entry.listedName = listed.name;
        entry.name = nameFromLine ? ftpupdate::ULTIMA_PALAVRA(listed.raw) : listed.name;
        entry.size = listed.name == entry.name ? listed.size : sizesByName(entry.name);
        entry.outOfDate = ftpupdate::ARQUIVO_DESATUALIZADO(
            entry.name, t, folder.first, entry.remoteTime, folder.listing, folder.local);
        // A file of the right time but not the listed size is no whole copy of it.
        if (!entry.outOfDate && !listed.folder && !ftpupdate::isSubfolderEntry(entry.name)) {
            entry.outOfDate = ftpupdate::sizesDiffer(folder.local.size(entry.name), entry.size);
        }
        ui_.entryListed(folder.which, withoutLogin(listed.raw),
                        entry.outOfDate ? FileState::OutOfDate : FileState::UpToDate);
        folder.entries.push_back(std::move(entry));
    }
    std::vector<std::string> guardar;
    for (const RemoteEntry& entry : folder.entries) {
        if (entry.outOfDate && entry.size >= 0) {
            guardar.push_back(minusculas(net::keptPartName(entry.name, version(entry))));
        }
    }
    removeTemporarios(guardar);
    ui_.folderShown(folder.which);
}

// The size comes from the listing, so an entry costs no command of its own. A folder, a link or
// a line without a size reads as 4294967295, as a size the server does not give.
void FileUpdateRun::showSize(const RemoteEntry& entry) {
    ui_.transferSize(static_cast<std::uint32_t>(entry.size));
}

// Fetches the entry into the current folder, dated as the server lists it. A date the file
// system cannot hold leaves the file dated now: the next run fetches it again.
void FileUpdateRun::fetch(const RemoteEntry& entry) {
    const std::string destino = junta(".", entry.name);
    const auto inicio = std::chrono::steady_clock::now();
    FetchTarget alvo;
    alvo.remoteName = entry.name;
    alvo.printableName = net::printableName(entry.name);
    alvo.localPath = destino;
    alvo.version = version(entry);
    alvo.modified = entry.remoteTime;
    fetchWithRetries(ui_, ftp_, alvo);
    logFetched(net::printableName(entry.name), destino, entry.size,
               std::chrono::steady_clock::now() - inicio);
}

// Waits for the folder's queue to put its files in place; a file it could not put there is a
// failed file like one whose transfer failed.
void FileUpdateRun::settle(const Folder& folder, platform::ReplaceQueue& queue) {
    for (const platform::ReplaceQueue::Failure& falha : queue.finish()) {
        failed_ = true;
        const std::string name = falha.target.filename().string();
        for (const RemoteEntry& entry : folder.entries) {
            if (entry.name == name) {
                ui_.fileState(folder.which, entry.node, FileState::OutOfDate);
            }
        }
        ui_.folderShown(folder.which);
        ui_.fileFailed(net::printableName(name), falha.text);
    }
}

// Every node of the folder from entry `from` on turns red: their files were not fetched.
void FileUpdateRun::markRest(const Folder& folder, std::size_t from) {
    for (std::size_t i = from; i < folder.entries.size(); ++i) {
        ui_.fileState(folder.which, folder.entries[i].node, FileState::OutOfDate);
    }
    ui_.folderShown(folder.which);
}

void FileUpdateRun::fetchAll(Folder& folder, bool nameFromLine) {
    // The folder's files are flushed and put in place while the next ones download; every way
    // out of here waits for them.
    platform::ReplaceQueue queue;
    struct Handover {
        net::FtpClient& ftp;
        platform::ReplaceQueue& queue;
        ~Handover() {
            ftp.replaceQueue = nullptr;
            queue.finish();
        }
    } handover{ftp_, queue};
    ftp_.replaceQueue = &queue;
    std::vector<std::string> recusados;
    // What this pass fetched, by name: a listing that names a file twice fetches it again only
    // when the later entry's time differs.
    std::vector<std::pair<std::string, double>> fetched;
    for (std::size_t i = 0; i < folder.entries.size(); ++i) {
        RemoteEntry& entry = folder.entries[i];
        const std::string& name = entry.name;
        // Refused before any command names it. The server's junk is not the installation's
        // failure: it does not hold back the script update. The last word of a line is trimmed
        // of control characters, so the name as listed is judged too: "nfe.xml<NUL>" is no
        // nfe.xml.
        if (!ftpupdate::isSubfolderEntry(name) &&
            (nomeInseguro(name) || (nameFromLine && nomeInseguro(entry.listedName)))) {
            ui_.fileState(folder.which, entry.node, FileState::OutOfDate);
            recusados.push_back(net::printableName(nomeInseguro(name) ? name : entry.listedName));
            continue;
        }
        ui_.currentFile(net::printableName(name));
        try {
            showSize(entry);
            const auto earlier = std::find_if(fetched.rbegin(), fetched.rend(),
                                              [&](const auto& done) { return done.first == name; });
            const bool outOfDate = earlier == fetched.rend()
                                       ? entry.outOfDate
                                       : ftpupdate::timesDiffer(earlier->second, entry.remoteTime);
            if (!outOfDate) {
                if (earlier != fetched.rend()) {
                    ui_.fileState(folder.which, entry.node, FileState::UpToDate);
                }
                continue;
            }
            ui_.fileState(folder.which, entry.node, FileState::Fetching);
            ui_.folderShown(folder.which);
            if (earlier != fetched.rend()) {
                settle(folder, queue); // its temporary file is the earlier one's
            }
            fetch(entry);
            fetched.emplace_back(name, entry.remoteTime);
            ui_.fileState(folder.which, entry.node, FileState::UpToDate);
            ui_.folderShown(folder.which);
        } catch (const net::FtpConnectionLost&) {
            markRest(folder, i);
            throw;
        } catch (const RunAbandoned&) {
            markRest(folder, i);
            throw;
        } catch (const std::exception& erro) {
            ui_.fileState(folder.which, entry.node, FileState::OutOfDate);
            ui_.folderShown(folder.which);
            failed_ = true;
            ui_.fileFailed(net::printableName(name), erro.what());
        }
    }
    ftp_.replaceQueue = nullptr;
    settle(folder, queue);
    if (!recusados.empty()) {
        ui_.folderShown(folder.which);
        ui_.namesRefused(recusados);
    }
}

// Makes `folder` current, creating it when it is missing. A folder that cannot be used is a
// failure of its own: its files are never written into whatever folder is current instead.
bool FileUpdateRun::enter(const std::string& folder) {
    if (!platform::exists(folder)) {
        std::error_code ignorado;
        std::filesystem::create_directories(folder, ignorado);
    }
    if (platform::setCurrentFolder(folder)) {
        return true;
    }
    failed_ = true;
    ui_.folderUnusable(folder);
    return false;
}

void FileUpdateRun::updateSubfolder(Folder& folder, const std::string& localFolder) {
    folder = list(folder.which);
    ui_.keepResponsive();
    if (!enter(localFolder)) {
        return;
    }
    judge(folder, true);
    fetchAll(folder, true);
}

void FileUpdateRun::updateLauncher(int nfeFirst) {
    ui_.launcherStepBegins();

    ftp_.ChangeDirUp();
    ftp_.ChangeDirUp();
    bool temPasta = true;
    try {
        ftp_.ChangeDir("VezuZorudo");
    } catch (const net::FtpConnectionLost&) {
        throw;
    } catch (const net::FtpCancelled&) {
        throw;
    } catch (const net::FtpError&) {
        temPasta = false; // no launcher on this server: nothing to update
    }
    if (temPasta) {
        const Folder folder = list(RemoteFolder::Launcher);
        // Names of this folder are never fetched but the launcher's, yet its first entry dates
        // the launcher: refused names are told as in every other folder, and one that would date
        // the launcher keeps it from being fetched.
        std::vector<std::string> recusados;
        for (const ftpupdate::ListingEntry& entrada : folder.listing) {
            if (!isDots(entrada.name) && nomeInseguro(entrada.name)) {
                recusados.push_back(net::printableName(entrada.name));
            }
        }
        const bool dataRecusada = !folder.listing.empty() && !isDots(folder.listing[0].name) &&
                                  nomeInseguro(folder.listing[0].name);
        if (!recusados.empty()) {
            ui_.namesRefused(recusados);
        }
        if (!dataRecusada && enter(ftpupdate::PASTA_ACIMA(launcherPath_))) {
            ui_.keepResponsive();
            ui_.currentFile(kLauncherFile);
            RemoteEntry launcher;
            launcher.name = kLauncherFile;
            launcher.size = listedSize(folder.listing, kLauncherFile);
            showSize(launcher);
            // The launcher is dated by the first entry of its folder, with the NFe folder's shift.
            launcher.outOfDate =
                ftpupdate::ARQUIVO_DESATUALIZADO(kLauncherFile, 0, nfeFirst, launcher.remoteTime,
                                                 folder.listing) ||
                ftpupdate::sizesDiffer(ftpupdate::LocalFolderIndex(".").size(kLauncherFile),
                                       launcher.size);
            removeTemporarios(launcher.outOfDate && launcher.size >= 0
                                  ? std::vector<std::string>{minusculas(
                                        net::keptPartName(kLauncherFile, version(launcher)))}
                                  : std::vector<std::string>{});
            if (launcher.outOfDate) {
                try {
                    // The copy is whole on the disk before the launcher is touched.
                    if (const auto atual = platform::findPath(kLauncherFile)) {
                        const std::string copia =
                            platform::findPath(kLauncherOldFile).value_or(kLauncherOldFile);
                        if (!platform::copyFileDurably(platform::systemPath(*atual),
                                                       platform::systemPath(copia))) {
                            throw util::Failure(copiaNaoGuardada());
                        }
                    }
                    fetch(launcher);
                } catch (const net::FtpConnectionLost&) {
                    throw;
                } catch (const RunAbandoned&) {
                    throw;
                } catch (const std::exception& erro) {
                    failed_ = true;
                    ui_.fileFailed(kLauncherFile, erro.what());
                }
            }
        }
    }

    ui_.launcherStepEnds();
}

// What is left of the run after the server was lost: one message for all the files that could
// not be fetched, and the run goes on to its outcome without the script update.
void FileUpdateRun::connectionLost(const std::string& startFolder) {
    platform::setCurrentFolder(startFolder);
    const net::FtpLoss loss = ftp_.Loss();
    const std::string text = ftp_.LossText();
    ftp_.Disconnect();
    failed_ = true;
    ui_.connectionLost(loss, text, ftp_.NoDataTimeoutSeconds);
}

FileUpdateResult FileUpdateRun::run() {
    SatPrograms sat = satProgramsOf(discovery::readDllFolder());
    failed_ = false;
    ui_.runBegins();

    const FtpLogin login = ftpLogin(storedPassword_);
    const auto wait = [this](int milliseconds) { ui_.wait(milliseconds); };
    stopSatPrograms(sat, wait);

    ftp_.Host = login.host;
    ftp_.Port = login.port;
    ftp_.Username = login.user;
    ftp_.Password = login.password;
    ftp_.Passive = login.passive;
    try {
        ftp_.Connect();
    } catch (const std::exception& erro) {
        return {FileUpdateOutcome::NotConnected, erro.what()};
    }

    // The folder the run started in: an error that ends the run puts it back, so that a later
    // run does not take a subfolder for the installation root.
    const std::string pastaInicial = platform::currentFolder();
    bool lost = false;
    bool abandoned = false;
    // The user ended the run while a file was being tried again: nothing more is fetched and no
    // script runs.
    const auto abandon = [&] {
        platform::setCurrentFolder(pastaInicial);
        ftp_.Disconnect();
        abandoned = true;
    };
    try {
        ftp_.TypeBinary();
        ftp_.ChangeDir("fiscal");

        Folder raiz = list(RemoteFolder::Root);
        judge(raiz, false);
        const std::string base = platform::currentFolder();
        fetchAll(raiz, false);

        Folder dlls;
        dlls.which = RemoteFolder::Dlls;
        ftp_.ChangeDir("Arquivos_dlls");
        updateSubfolder(dlls, junta(base, "Arquivos_Dlls"));

        Folder nfe;
        nfe.which = RemoteFolder::Nfe;
        ftp_.ChangeDirUp();
        ftp_.ChangeDir("NFe");
        updateSubfolder(nfe, junta(base, "NFe"));

        if (!launcherPath_.empty()) {
            updateLauncher(nfe.first);
        }

        platform::setCurrentFolder(base);
        ftp_.Disconnect();
    } catch (const net::FtpConnectionLost&) {
        connectionLost(pastaInicial);
        lost = true;
    } catch (const net::FtpCancelled&) {
        abandon(); // a folder change or listing ended the same way
    } catch (const RunAbandoned&) {
        abandon();
    } catch (const net::FtpError& erro) {
        // A folder the server refuses ends the run where it is.
        platform::setCurrentFolder(pastaInicial);
        ftp_.Disconnect();
        return {FileUpdateOutcome::Refused, erro.what()};
    } catch (...) {
        platform::setCurrentFolder(pastaInicial);
        ftp_.Disconnect();
        throw;
    }

    // A database step that failed around the scripts ends the run as a failed file does.
    if (!failed_ && !lost && !abandoned && !ui_.runScripts()) {
        failed_ = true;
    }
    const FileUpdateOutcome outcome = abandoned ? FileUpdateOutcome::Abandoned
                                      : lost    ? FileUpdateOutcome::ConnectionLost
                                      : failed_ ? FileUpdateOutcome::WithErrors
                                                : FileUpdateOutcome::Success;
    ui_.runEnds(outcome);
    restartSatPrograms(sat, wait);
    return {outcome, {}};
}

} // namespace update
