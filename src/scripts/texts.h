// Texts that the script-update window shows, character for character.
#pragma once

namespace scripts::texts {

// No Firebird client library among the candidates of ARRUMA_LIB.
inline constexpr const char* kFirebirdClientMissing =
    "Arquivo do Firebird fbclient.dll não encontrado.";

} // namespace scripts::texts
