// The file run of "Atualizar agora": ends the SAT programs, brings the installation's folders up
// to date from the FTP update server, has the script update run when no file failed, and starts
// again what it ended. Everything shown goes through a FileUpdateUi.
#pragma once

#include "update/FileUpdateUi.h"
#include "update/FtpLogin.h"
#include "update/RemoteEntry.h"

#include "ftpupdate/ListingEntry.h"
#include "ftpupdate/LocalFolderIndex.h"
#include "net/FtpClient.h"

#include <string>
#include <vector>

namespace platform {
class ReplaceQueue;
}

namespace update {

struct FileUpdateResult {
    FileUpdateOutcome outcome = FileUpdateOutcome::Success;
    // The library's text of a login that failed or a folder the server refused.
    std::string detail;
};

class FileUpdateRun {
  public:
    // `launcherPath`: full path of the company launcher when the installation has one, else
    // empty. The run works on the current folder, the installation's root.
    FileUpdateRun(FileUpdateUi& ui, net::FtpClient& ftp, std::string launcherPath,
                  StoredFtpPassword storedPassword);

    // One run. The current folder is the one it started in when it returns. Errors it does not
    // handle (an unreadable Sys_info.INI or atualiza.cfg, a stored password that cannot be read)
    // go to the caller.
    FileUpdateResult run();

  private:
    // One remote folder: its listing and its entries but "." and "..", one node each.
    struct Folder {
        RemoteFolder which = RemoteFolder::Root;
        std::vector<ftpupdate::ListingEntry> listing;
        std::vector<RemoteEntry> entries;
        int first = -1; // index of the first entry but "." and ".."
        // The local folder as the listing pass found it.
        ftpupdate::LocalFolderIndex local;
    };

    Folder list(RemoteFolder which);
    void judge(Folder& folder, bool nameFromLine);
    void fetchAll(Folder& folder, bool nameFromLine);
    void showSize(const RemoteEntry& entry);
    void fetch(const RemoteEntry& entry);
    void settle(const Folder& folder, platform::ReplaceQueue& queue);
    void markRest(const Folder& folder, std::size_t from);
    bool enter(const std::string& folder);
    void updateSubfolder(Folder& folder, const std::string& localFolder);
    void updateLauncher(int nfeFirst);
    void connectionLost(const std::string& startFolder);

    FileUpdateUi& ui_;
    net::FtpClient& ftp_;
    std::string launcherPath_;
    StoredFtpPassword storedPassword_;
    bool failed_ = false;
};

} // namespace update
