// Addresses of the FTP session's requests: the login folder plus the remote folders entered so
// far, each name escaped so that spaces and other characters reach the server as they are.
#pragma once

#include <string>
#include <vector>

namespace net {

// "ftp://host:port/f1/f2/" for a folder (empty `name`), "ftp://host:port/f1/f2/name" for a file.
std::string ftpUrl(const std::string& host, int port, const std::vector<std::string>& folders,
                   const std::string& name = {});

} // namespace net
