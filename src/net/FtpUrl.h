// Addresses of the FTP session's requests: the login folder plus the remote folders entered so
// far, each name escaped so that spaces and other characters reach the server as they are.
#pragma once

#include <string>
#include <vector>

namespace net {

// A name that can reach the server as one path element of the current folder: not empty, not
// "." or "..", without "/" or "\" (a URL layer or the server would split it) and without NUL or
// any other control character (a command line could be cut or continued with it).
bool safeRemoteName(const std::string& name);

// The name with control characters written as \xNN, for messages.
std::string printableName(const std::string& name);

// "ftp://host:port/f1/f2/" for a folder (empty `name`), "ftp://host:port/f1/f2/name" for a file.
// FtpError when a folder or the name is not a safe remote name (".." as a folder excepted: it
// goes above the login folder).
std::string ftpUrl(const std::string& host, int port, const std::vector<std::string>& folders,
                   const std::string& name = {});

} // namespace net
