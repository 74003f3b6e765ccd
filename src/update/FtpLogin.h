// The login to the FTP update server: atualiza.cfg when there is one, else the primary host; the
// alternate host takes an account of its own.
#pragma once

#include <functional>
#include <string>

namespace update {

struct FtpLogin {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    bool passive = true;
};

// The stored FTP password (plain): the second one when atualiza.cfg asks for it.
using StoredFtpPassword = std::function<std::string(bool secondPassword)>;

// The login of the current folder's installation. Errors reading atualiza.cfg or the stored
// password go to the caller.
FtpLogin ftpLogin(const StoredFtpPassword& storedPassword);

// A listing line as it may be shown: the update login, which the owner and group columns name,
// reads "0     " instead.
std::string withoutLogin(std::string line);

} // namespace update
