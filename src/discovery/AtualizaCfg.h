// atualiza.cfg: the FTP update server and script server chosen for this installation.
#pragma once

#include <optional>
#include <string>

namespace discovery {

struct AtualizaCfg {
    std::string host;            // line 1: FTP update server
    std::string portText;        // line 2: FTP port as read; see ftpPortNumber
    bool passive = true;         // line 3: "FALSE" in any letter case selects active mode
    bool secondPassword = false; // line 4 not empty: the password column senha_ftp2
    // Line 5, as read, when after trimming it is not empty and holds a "."; the script server is
    // then reached there on port 5000.
    std::optional<std::string> scriptServer;
};

// Reads "atualiza.cfg" in the current folder; empty when it does not exist. Throws
// ConfigReadError when it exists but cannot be read.
std::optional<AtualizaCfg> readAtualizaCfg();

// The FTP port of line 2: a decimal number from 1 to 65535, blanks around it allowed. Throws
// std::invalid_argument, naming the file and the text, for anything else.
int ftpPortNumber(const std::string& portText);

} // namespace discovery
