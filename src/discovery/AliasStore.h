// The machine's alias store: named lists of NAME=value connection parameters that stand in for
// the BDE's alias configuration.
//
// The store is a plain text file, one section per alias:
//
//   ; comment
//   [VEZUZORUDO]
//   SERVER NAME=C:\DADOS\BASE.GDB
//   USER NAME=SYSDBA
//
// A section holds the NAME=value lines that follow its "[name]" line, in file order, handed out
// as NAME=value with the blanks around the name and the value removed (lines may be indented and
// have blanks around "="). A UTF-8 byte-order mark before the first line is skipped. Blank lines
// and lines starting with ';' are ignored. Broken lines are skipped: a line without '=' inside a
// section, lines before the first section, and every line after a header that lacks its closing
// ']' (or names nothing) up to the next good header, so they never join the alias above them.
// Lines end with CR LF or LF.
#pragma once

#include "util/Failure.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace discovery {

// An engine error: the message is the engine's own text, shown to the user inside the lookup's
// error message.
class AliasError : public util::Failure {
  public:
    using util::Failure::Failure;
};

// Where the store lies: the environment variable DALTRA_ALIAS_FILE when it is set and not empty;
// else, on Windows, "%ProgramData%\DaltraUpdate\aliases.ini", and elsewhere
// "/etc/daltraupdate/aliases.ini". Looked up at every call, like the engine's own configuration.
std::string aliasStorePath();

// The parameter lines of `alias` in the store at aliasStorePath(), in the store's order.
// Throws AliasError "Alias não encontrado: <alias>" when the store has no such alias (a missing
// store file included), and AliasError when the store file exists but cannot be read.
std::vector<std::string> aliasParameters(const std::string& alias);

// The same, from the store file at `storePath`.
std::vector<std::string> aliasParametersFrom(const std::string& storePath,
                                             const std::string& alias);

// Alias names are compared as the engine compares them: without regard to ASCII letter case and
// ignoring blanks before and after the name (company tables hand names out blank-padded).
bool sameAliasName(std::string_view a, std::string_view b);

// A store line longer than this is skipped as broken; real parameter lines are far shorter, and
// the cap keeps a stray binary file from filling memory.
inline constexpr std::size_t kMaxAliasStoreLine = std::size_t{64} * 1024;

} // namespace discovery
