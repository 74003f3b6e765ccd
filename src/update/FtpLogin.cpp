/*
 * Builds the FTP login from atualiza.cfg when it can be read, else from the primary host with the
 * stored password. It also masks the update account's name in listing lines.
 */
#include "update/FtpLogin.h"

#include "discovery/AtualizaCfg.h"
#include "runlog/RunLog.h"
#include "util/DeploymentConstants.h"
#include "util/Unscramble.h"

#include <optional>

namespace update {

namespace {

const char* const ftpUser = "remsup";

} // namespace

FtpLogin ftpLogin(const StoredFtpPassword& storedPassword) {
    FtpLogin login;
    login.host = FtpPrimaryHost;
    // The cfg's second-password flag picks which stored password is read; without a cfg the first
    // is used.
    bool segundaSenha = false;
    if (const std::optional<discovery::AtualizaCfg> cfg = discovery::readAtualizaCfg()) {
        login.host = cfg->host;
        login.port = discovery::ftpPortNumber(cfg->portText);
        login.passive = cfg->passive;
        segundaSenha = cfg->secondPassword;
    }
    login.user = ftpUser;
    login.password = storedPassword(segundaSenha);
    // The alternate host replaces both user and password.
    if (login.host == FtpAlternateHost) {
        login.user = util::Unscramble(FtpAlternateUser);
        runlog::addSecret(FtpAlternatePassword);
        login.password = util::Unscramble(FtpAlternatePassword);
    }
    runlog::addSecret(login.password);
    return login;
}

std::string withoutLogin(std::string line) {
    const std::string login = ftpUser;
    const std::string shown = "0     ";
    // Both strings are six characters, so the search resumes just past each replacement. For
    // example, "x remsup remsup y" becomes "x 0      0      y".
    for (std::size_t at = line.find(login); at != std::string::npos;
         at = line.find(login, at + shown.size())) {
        line.replace(at, login.size(), shown);
    }
    return line;
}

} // namespace update
