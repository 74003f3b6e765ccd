// The update run of "Atualizar agora": stops the SAT programs, brings the installation's folders up
// to date from the FTP update server, runs the script update when no file failed, and restarts
// what it stopped.
#include "discovery/AtualizaCfg.h"
#include "discovery/MarkerFiles.h"
#include "discovery/SysInfoFile.h"
#include "ftpupdate/ListingEntry.h"
#include "ftpupdate/ListingParser.h"
#include "ftpupdate/PathWords.h"
#include "ftpupdate/RemoteFileComparison.h"
#include "net/FtpTempFile.h"
#include "net/FtpUrl.h"
#include "platform/FileTimes.h"
#include "platform/Platform.h"
#include "scripts/DeploymentConstants.h"
#include "scripts/uAguarde.h"
#include "shell/ImageList.h"
#include "shell/Messages.h"
#include "shell/PanelStatusBar.h"
#include "shell/ProgramExit.h"
#include "shell/Sleeper.h"
#include "shell/texts_atualizacao.h"
#include "shell/untfrmdaltraupdate.h"
#include "util/DateTime.h"
#include "util/Util.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

const char* const ftpUser = "remsup";
const char* const satServerFile = "SatPonteServer.exe";
const char* const satClientFile = "SatPonteClient.exe";
const char* const launcherFile = "TarvEmpr.exe";
const char* const launcherOldFile = "TarvEmpr.old";

// State images of the tree nodes (the main window's ImageList1).
constexpr int imageAtualizado = 1;
constexpr int imageBaixando = 3;
constexpr int imageDesatualizado = 4;

QString local8(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The most of a listing's text that a node, a label or a message shows: laying out a line of
// megabytes froze the window for many seconds, and no one reads that much.
constexpr std::size_t maxVisivel = 512;

// `text` (system code page) as shown on screen: cut to maxVisivel bytes, with "…" where it was cut.
QString visivel(const std::string& text) {
    if (text.size() <= maxVisivel) {
        return local8(text);
    }
    return local8(text.substr(0, maxVisivel)) + QChar(0x2026);
}

void deixaPintar() {
    QCoreApplication::processEvents();
}

std::string junta(const std::string& folder, const std::string& name) {
    return folder + platform::separator() + name;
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

// The connection to the server timed out: the rest of the run cannot be fetched.
class ConexaoPerdida : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Execucao {
    bool falhou = false;
    double remoteTime = 0;
};

// Fetches of a killed run leave their temporary files; no later run keeps them.
void removeTemporarios() {
    std::error_code erro;
    std::vector<std::filesystem::path> sobras;
    for (std::filesystem::directory_iterator it(".", erro);
         !erro && it != std::filesystem::directory_iterator(); it.increment(erro)) {
        if (net::isTemporaryName(it->path().filename().string()) && it->is_regular_file(erro)) {
            sobras.push_back(it->path());
        }
    }
    for (const auto& sobra : sobras) {
        std::filesystem::remove(sobra, erro);
    }
}

// One remote folder: its listing and where each entry's node sits in the tree (-1: no node).
struct Pasta {
    std::vector<ftpupdate::ListingEntry> listagem;
    std::vector<int> noDoIndice;
    int primeiro = -1;
    // The local folder as the listing pass found it, shared with the download pass.
    ftpupdate::LocalFolderIndex local;
};

// The window's state image of a node; the number stays on the node for whoever reads it back.
void marcaNo(const Tfrmdaltraupdate& janela, QTreeWidget* arvore, int no, int imagem) {
    QTreeWidgetItem* item = arvore->topLevelItem(no);
    if (!item) {
        return;
    }
    item->setIcon(0, janela.ImageList1->icon(imagem));
    item->setData(0, Qt::UserRole, imagem);
}

void repinta(QWidget* widget) {
    widget->repaint();
    deixaPintar();
}

// The raw lines of the listing into the hidden text box, one per entry, so that they are read
// back at the entries' own indices.
Pasta listaPasta(Tfrmdaltraupdate& janela, QPlainTextEdit* memo) {
    Pasta pasta;
    pasta.listagem = ftpupdate::parseListing(janela.ftpupdate.List(), util::now());
    QStringList linhas;
    for (const ftpupdate::ListingEntry& entrada : pasta.listagem) {
        linhas << local8(entrada.raw);
    }
    memo->setPlainText(linhas.join(QLatin1Char('\n')));
    pasta.noDoIndice.assign(pasta.listagem.size(), -1);
    return pasta;
}

bool ehSubpasta(const std::string& name) {
    return name == "Arquivos_dlls" || name == "NFe" || name == "TarvEmpresa";
}

void passaListagem(Tfrmdaltraupdate& janela, Execucao& execucao, Pasta& pasta,
                   QTreeWidget* arvore) {
    removeTemporarios();
    pasta.local = ftpupdate::LocalFolderIndex(".");
    int no = 0;
    for (int t = 0; t < static_cast<int>(pasta.listagem.size()); ++t) {
        const ftpupdate::ListingEntry& entrada = pasta.listagem[static_cast<std::size_t>(t)];
        if (entrada.name == "." || entrada.name == "..") {
            continue;
        }
        if (pasta.primeiro == -1) {
            pasta.primeiro = t;
        }
        // The node never shows the login.
        QString texto = visivel(entrada.raw);
        texto.replace(QLatin1String(ftpUser), QStringLiteral("0     "));
        new QTreeWidgetItem(arvore, QStringList{texto});
        const bool desatualizado =
            !ehSubpasta(entrada.name) &&
            ftpupdate::ARQUIVO_DESATUALIZADO(entrada.name, t, pasta.primeiro, execucao.remoteTime,
                                             pasta.listagem, pasta.local);
        marcaNo(janela, arvore, no, desatualizado ? imageDesatualizado : imageAtualizado);
        pasta.noDoIndice[static_cast<std::size_t>(t)] = no;
        ++no;
    }
    repinta(arvore);
}

void guardaTamanho(Tfrmdaltraupdate& janela, const std::string& name) {
    // A missing size (-1) reads as 4294967295.
    janela.BytesToTransfer = static_cast<std::uint32_t>(janela.ftpupdate.Size(name));
    if (janela.ftpupdate.Lost()) {
        throw ConexaoPerdida(name);
    }
}

// Every node of the folder from `de` on turns red: their files were not fetched.
void marcaRestantes(const Tfrmdaltraupdate& janela, const Pasta& pasta, QTreeWidget* arvore,
                    std::size_t de) {
    for (std::size_t i = de; i < pasta.noDoIndice.size(); ++i) {
        if (pasta.noDoIndice[i] >= 0) {
            marcaNo(janela, arvore, pasta.noDoIndice[i], imageDesatualizado);
        }
    }
    repinta(arvore);
}

// What the user reads of a file that could not be fetched: in Portuguese, with the library's
// text as detail.
QString erroDoArquivo(const std::string& name, const char* erro) {
    return utf8(shell::texts::baixaFalhou) + visivel(net::printableName(name)) +
           utf8(shell::texts::baixaFalhouFim) + utf8(shell::texts::detalhe) +
           shell::errorText(std::string(erro).substr(0, maxVisivel).c_str());
}

void falhaArquivo(Tfrmdaltraupdate& janela, Execucao& execucao, QTreeWidget* arvore, int no,
                  const QString& erro) {
    if (arvore) {
        marcaNo(janela, arvore, no, imageDesatualizado);
        repinta(arvore);
    }
    execucao.falhou = true;
    shell::showInformation(erro);
}

// Fetches `name` into the current folder and dates it as the server lists it.
void baixa(Tfrmdaltraupdate& janela, const std::string& name, double remoteTime) {
    const std::string destino = junta(".", name);
    janela.ftpupdate.Get(name, destino);
    // A date the file system cannot hold leaves the file dated now: the next run fetches it again.
    platform::setFileModifiedTime(destino, remoteTime);
}

void passaDownload(Tfrmdaltraupdate& janela, Execucao& execucao, const Pasta& pasta,
                   QTreeWidget* arvore, bool nomePelaLinha) {
    if (pasta.primeiro < 0) {
        return; // nothing but "." and ".."
    }
    QStringList recusados;
    for (int t = pasta.primeiro; t < static_cast<int>(pasta.listagem.size()); ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        const int no = pasta.noDoIndice[i];
        if (no < 0) {
            continue; // "." or ".." further down the listing
        }
        const std::string& listado = pasta.listagem[i].name;
        const std::string name =
            nomePelaLinha ? ftpupdate::ULTIMA_PALAVRA(pasta.listagem[i].raw) : listado;
        // Refused before any command names it. The server's junk is not the installation's
        // failure: it does not hold back the script update. The last word of a line is trimmed
        // of control characters, so the name as listed is judged too: "nfe.xml<NUL>" is no
        // nfe.xml.
        if (!ehSubpasta(name) && (nomeInseguro(name) || (nomePelaLinha && nomeInseguro(listado)))) {
            marcaNo(janela, arvore, no, imageDesatualizado);
            recusados << visivel(net::printableName(nomeInseguro(name) ? name : listado));
            continue;
        }
        janela.Label3->setText(visivel(net::printableName(name)));
        try {
            guardaTamanho(janela, name);
            if (!ftpupdate::ARQUIVO_DESATUALIZADO(name, t, pasta.primeiro, execucao.remoteTime,
                                                  pasta.listagem, pasta.local)) {
                continue;
            }
            marcaNo(janela, arvore, no, imageBaixando);
            repinta(arvore);
            baixa(janela, name, execucao.remoteTime);
            marcaNo(janela, arvore, no, imageAtualizado);
            repinta(arvore);
        } catch (const ConexaoPerdida&) {
            marcaRestantes(janela, pasta, arvore, i);
            throw;
        } catch (const net::FtpConnectionLost&) {
            marcaRestantes(janela, pasta, arvore, i);
            throw;
        } catch (const std::exception& erro) {
            falhaArquivo(janela, execucao, arvore, no, erroDoArquivo(name, erro.what()));
        }
    }
    if (!recusados.isEmpty()) {
        repinta(arvore);
        shell::showInformation(utf8(shell::texts::nomeInvalido) +
                               recusados.join(QStringLiteral(", ")));
    }
}

// Makes `folder` current, creating it when it is missing. A folder that cannot be used is a
// failure of its own: its files are never written into whatever folder is current instead.
bool entraNaPasta(Execucao& execucao, const std::string& folder) {
    if (!platform::exists(folder)) {
        std::error_code ignorado;
        std::filesystem::create_directories(folder, ignorado);
    }
    if (platform::setCurrentFolder(folder)) {
        return true;
    }
    execucao.falhou = true;
    shell::showInformation(utf8(shell::texts::pastaInacessivel) + local8(folder) +
                           utf8(shell::texts::pastaInacessivelFim));
    return false;
}

void atualizaSubpasta(Tfrmdaltraupdate& janela, Execucao& execucao, Pasta& pasta,
                      QPlainTextEdit* memo, QTreeWidget* arvore, const std::string& folder) {
    pasta = listaPasta(janela, memo);
    repinta(memo);
    if (!entraNaPasta(execucao, folder)) {
        return;
    }
    passaListagem(janela, execucao, pasta, arvore);
    passaDownload(janela, execucao, pasta, arvore, true);
}

void atualizaLancador(Tfrmdaltraupdate& janela, Execucao& execucao, int primeiroNfe) {
    const QString statusAnterior = janela.StatusBar1->text();
    janela.StatusBar1->setText(utf8(shell::texts::atualizandoTarvEmpresa));
    deixaPintar();

    janela.ftpupdate.ChangeDirUp();
    janela.ftpupdate.ChangeDirUp();
    bool temPasta = true;
    try {
        janela.ftpupdate.ChangeDir("VezuZorudo");
    } catch (const net::FtpConnectionLost&) {
        throw;
    } catch (const net::FtpError&) {
        temPasta = false; // no launcher on this server: nothing to update
    }
    if (temPasta) {
        const Pasta pasta = listaPasta(janela, janela.Memo4);
        // Names of this folder are never fetched but the launcher's, yet its first entry dates
        // the launcher: refused names are told as in every other folder, and one that would date
        // the launcher keeps it from being fetched.
        QStringList recusados;
        for (const ftpupdate::ListingEntry& entrada : pasta.listagem) {
            if (entrada.name != "." && entrada.name != ".." && nomeInseguro(entrada.name)) {
                recusados << visivel(net::printableName(entrada.name));
            }
        }
        const bool dataRecusada = !pasta.listagem.empty() && pasta.listagem[0].name != "." &&
                                  pasta.listagem[0].name != ".." &&
                                  nomeInseguro(pasta.listagem[0].name);
        if (!recusados.isEmpty()) {
            shell::showInformation(utf8(shell::texts::nomeInvalido) +
                                   recusados.join(QStringLiteral(", ")));
        }
        if (!dataRecusada && entraNaPasta(execucao, ftpupdate::PASTA_ACIMA(janela.arq_tarvempr))) {
            removeTemporarios();
            repinta(janela.Memo4);
            janela.Label3->setText(utf8(launcherFile));
            guardaTamanho(janela, launcherFile);
            // The launcher is dated by the first entry of its folder, with the NFe folder's shift.
            if (ftpupdate::ARQUIVO_DESATUALIZADO(launcherFile, 0, primeiroNfe, execucao.remoteTime,
                                                 pasta.listagem)) {
                try {
                    if (platform::exists(launcherFile)) {
                        platform::copyFile(launcherFile, launcherOldFile, true);
                    }
                    baixa(janela, launcherFile, execucao.remoteTime);
                } catch (const net::FtpConnectionLost&) {
                    throw;
                } catch (const std::exception& erro) {
                    falhaArquivo(janela, execucao, nullptr, 0,
                                 erroDoArquivo(launcherFile, erro.what()));
                }
            }
        }
    }

    janela.StatusBar1->setText(statusAnterior);
    deixaPintar();
}

// What is left of the run after the connection timed out: one message for all the files that
// could not be fetched, and the run goes on to its outcome without the script update.
void conexaoPerdida(Tfrmdaltraupdate& janela, Execucao& execucao, const std::string& pastaInicial) {
    platform::setCurrentFolder(pastaInicial);
    const net::FtpLoss perda = janela.ftpupdate.Loss();
    const QString detalhe =
        utf8(shell::texts::detalhe) + shell::errorText(janela.ftpupdate.LossText().c_str());
    janela.ftpupdate.Disconnect();
    execucao.falhou = true;
    switch (perda) {
    case net::FtpLoss::Unreachable:
        shell::showInformation(utf8(shell::texts::servidorInacessivel) + detalhe);
        break;
    case net::FtpLoss::ListingTooLarge:
        shell::showInformation(utf8(shell::texts::listagemGrandeDemais) + detalhe);
        break;
    default:
        shell::showInformation(utf8(shell::texts::conexaoPerdida) +
                               QString::number(janela.ftpupdate.NoDataTimeoutSeconds) +
                               utf8(shell::texts::conexaoPerdidaFim));
        break;
    }
}

// Shows the script-update window modally: returns once it is hidden or gone.
class EsperaFechar : public QObject {
  public:
    explicit EsperaFechar(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            loop_.quit();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QEventLoop& loop_;
};

void mostraModal(QWidget* janela) {
    QEventLoop loop;
    EsperaFechar espera(loop);
    QPointer<QWidget> guarda(janela);
    janela->installEventFilter(&espera);
    QObject::connect(janela, &QObject::destroyed, &loop, &QEventLoop::quit);
    janela->setWindowModality(Qt::ApplicationModal);
    janela->show();
    if (guarda && guarda->isVisible()) {
        loop.exec();
    }
    if (guarda) {
        guarda->removeEventFilter(&espera);
    }
}

std::string senhaFtp(bool segundaSenha) {
    auto* scripts = qobject_cast<Taguarde*>(aguarde.data());
    if (!scripts) {
        throw std::runtime_error(utf8(shell::texts::semJanelaScripts).toLocal8Bit().toStdString());
    }
    const char* const coluna = segundaSenha ? "senha_ftp2" : "senha_ftp";
    const db::ResultSet linhas =
        scripts->Database1.query(std::string("select ") + coluna + " from principal");
    return Unscramble(linhas.value(0, coluna));
}

// Starts a SAT program again from its own folder, as it is started at the counter.
void reiniciaSat(const std::string& program, const char* option) {
    const std::string anterior = platform::currentFolder();
    platform::setCurrentFolder(ftpupdate::PASTA_ACIMA(program));
    platform::launchHidden("\"" + program + "\" " + option);
    shell::espera(1000);
    platform::setCurrentFolder(anterior);
}

} // namespace

void Tfrmdaltraupdate::ATUALIZA_ARQUIVOS() {
    const std::string pastaSat =
        junta(ftpupdate::PASTA_ACIMA(ftpupdate::PASTA_ACIMA(discovery::readDllFolder())), "NFe");
    const std::string satServer = junta(pastaSat, satServerFile);
    const std::string satClient = junta(pastaSat, satClientFile);

    Execucao execucao;
    lblstatus->setText(QStringLiteral(" "));
    TreeView1->clear();
    TreeView2->clear();
    TreeView3->clear();

    std::string host = FtpPrimaryHost;
    int port = 21;
    bool passive = true;
    bool segundaSenha = false;
    if (const std::optional<discovery::AtualizaCfg> cfg = discovery::readAtualizaCfg()) {
        host = cfg->host;
        port = discovery::ftpPortNumber(cfg->portText);
        passive = cfg->passive;
        segundaSenha = cfg->secondPassword;
    }
    std::string user = ftpUser;
    std::string password = senhaFtp(segundaSenha);
    if (host == FtpAlternateHost) {
        user = Unscramble(FtpAlternateUser);
        password = Unscramble(FtpAlternatePassword);
    }

    bool satServerParado = false;
    if (PROCESSO_ATIVO(satServerFile) && platform::exists(satServer)) {
        // The server closes its fiscal session when it sees the signal file.
        discovery::createTerminaSat(pastaSat);
        shell::espera(5000);
        FINALIZA_PROCESSO(satServerFile);
        satServerParado = true;
    }
    bool satClientParado = false;
    if (PROCESSO_ATIVO(satClientFile) && platform::exists(satClient)) {
        FINALIZA_PROCESSO(satClientFile);
        satClientParado = true;
    }

    ftpupdate.Host = host;
    ftpupdate.Port = port;
    ftpupdate.Username = user;
    ftpupdate.Password = password;
    ftpupdate.Passive = passive;
    try {
        ftpupdate.Connect();
    } catch (const std::exception& erro) {
        shell::showMessage(utf8(shell::texts::conexaoFtpFalhou) + local8(erro.what()));
        shell::encerraPrograma(2);
    }

    // The folder the run started in: an error that ends the run puts it back, so that a later
    // run does not take a subfolder for the installation root.
    const std::string pastaInicial = platform::currentFolder();
    try {
        ftpupdate.TypeBinary();
        ftpupdate.ChangeDir("fiscal");

        Pasta raiz = listaPasta(*this, Memo1);
        passaListagem(*this, execucao, raiz, TreeView1);
        const std::string base = platform::currentFolder();
        passaDownload(*this, execucao, raiz, TreeView1, false);

        Pasta dlls;
        ftpupdate.ChangeDir("Arquivos_dlls");
        atualizaSubpasta(*this, execucao, dlls, Memo2, TreeView2, junta(base, "Arquivos_Dlls"));

        Pasta nfe;
        ftpupdate.ChangeDirUp();
        ftpupdate.ChangeDir("NFe");
        atualizaSubpasta(*this, execucao, nfe, Memo3, TreeView3, junta(base, "NFe"));

        if (!arq_tarvempr.empty()) {
            atualizaLancador(*this, execucao, nfe.primeiro);
        }

        platform::setCurrentFolder(base);
        ftpupdate.Disconnect();
    } catch (const ConexaoPerdida&) {
        conexaoPerdida(*this, execucao, pastaInicial);
    } catch (const net::FtpConnectionLost&) {
        conexaoPerdida(*this, execucao, pastaInicial);
    } catch (const net::FtpError& erro) {
        // A folder the server refuses ends the run where it is, reported in Portuguese with the
        // library's text as detail.
        platform::setCurrentFolder(pastaInicial);
        ftpupdate.Disconnect();
        const QString texto = utf8(shell::texts::falhaFtp) + utf8(shell::texts::detalhe) +
                              shell::errorText(erro.what());
        throw std::runtime_error(texto.toUtf8().toStdString());
    } catch (...) {
        platform::setCurrentFolder(pastaInicial);
        ftpupdate.Disconnect();
        throw;
    }

    if (!execucao.falhou && aguarde) {
        mostraModal(aguarde.data());
        // A database step that failed around the scripts ends the run as a failed file does.
        if (auto* scripts = qobject_cast<Taguarde*>(aguarde.data());
            scripts && !scripts->scriptsConcluidos()) {
            execucao.falhou = true;
        }
    }

    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    ProgressBar1->setVisible(false);
    Gauge1->setVisible(true);
    repinta(Gauge1);

    lblstatus->setText(utf8(execucao.falhou ? shell::texts::atualizacaoComErros
                                            : shell::texts::atualizacaoComSucesso));
    lblcontador->clear();
    Label3->clear();

    if (satServerParado) {
        reiniciaSat(satServer, "/a");
    }
    if (satClientParado) {
        reiniciaSat(satClient, "/AUTO");
    }
}
