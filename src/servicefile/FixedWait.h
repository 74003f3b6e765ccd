// Fixed waits of the script update (after each service stop command): they block the
// user-interface thread on purpose. Tests put their own sleeper in place so that they need not
// wait for real, and see which waits were asked for.
#pragma once

#include <functional>

namespace servicefile {

using Sleeper = std::function<void(int milliseconds)>;

// Blocks the calling thread for `milliseconds` through the sleeper in use.
void espera(int milliseconds);
// The same wait, cut in slices of at most 50 ms with `idle` run between them, so that a window
// keeps painting (an installed sleeper takes the whole wait as before).
void espera(int milliseconds, const std::function<void()>& idle);

// Installs `sleeper` in place of the real wait; an empty function restores it.
void setSleeper(Sleeper sleeper);

} // namespace servicefile
