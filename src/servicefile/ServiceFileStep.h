// The service-file distribution of one local database, run after its scripts: when the script
// server lists a newer version of the database's service file and the service runs on this
// machine, the service is stopped, its file swapped for a fresh download and the service started
// again; the installed version is recorded per machine in arquivos_baixados.
#pragma once

#include <string>

namespace db {
class FirebirdConnection;
class MysqlConnection;
} // namespace db

namespace servicefile {

// Name of the suite's service with the system's service manager.
inline constexpr const char* kServiceName = "DodiDidoDarorudUve";

// What the step needs from the user's side; the script-update window implements it.
class ServiceFileUser {
  public:
    virtual ~ServiceFileUser() = default;
    // A plain message box with an OK button (UTF-8); returns once the user closed it.
    virtual void mensagem(const std::string& text) = 0;
    // Shows the download window titled with `nome`, which fetches `url` into `arq` (an empty
    // `url`: nothing is fetched). True when the file was fetched; an exception counts as false.
    virtual bool baixar(const std::string& nome, const std::string& url,
                        const std::string& arq) = 0;
    // Lets the window paint and answer; called at least every 50 ms while the step waits.
    virtual void processarMensagens() {}
};

// The step for the database open on `local`, with the script server open on `remote`. The
// current folder is the installation root (marker files are looked for there). Errors of the
// queries and statements propagate (db::DbError), but once the service was stopped only after
// its file is whole again and the service was started.
void servicoArquivo(db::FirebirdConnection& local, db::MysqlConnection& remote,
                    ServiceFileUser& user);

// How long the service is given to be running after its start (30 s, as the Windows service
// manager waits for a service); tests shorten it. 0 restores the default.
void setServiceStartLimit(int milliseconds);

} // namespace servicefile
