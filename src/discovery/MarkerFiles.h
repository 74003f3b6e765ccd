// Marker files whose mere presence in the current folder switches a behaviour. Each test looks
// at the folder when it is called, so a marker created while the program runs counts from then on.
#pragma once

#include <string>

namespace discovery {

bool onlineMarkerPresent();      // "online.cfg": the company-database alias "@74239746F7"
bool offlineMarkerPresent();     // "offline.cfg": always a single installation
bool convidadoMarkerPresent();   // "convidado.cfg": a guest machine, service files left alone
bool naoChecaUrlMarkerPresent(); // "nao_checa_url.cfg": download URLs taken unchecked

// Creates "termina_sat.cfg" in `folder` (with or without a trailing separator; empty for the
// current folder), or empties it when it exists under any letter case. False when that fails.
bool createTerminaSat(const std::string& folder);

} // namespace discovery
