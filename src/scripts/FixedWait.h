// Fixed waits of the script update (after each service stop command): they block the
// user-interface thread on purpose. Tests put their own sleeper in place so that they need not
// wait for real, and see which waits were asked for.
#pragma once

#include <functional>

namespace scripts {

using Sleeper = std::function<void(int milliseconds)>;

// Blocks the calling thread for `milliseconds` through the sleeper in use.
void espera(int milliseconds);

// Installs `sleeper` in place of the real wait; an empty function restores it.
void setSleeper(Sleeper sleeper);

} // namespace scripts
