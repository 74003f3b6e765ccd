// Fixed waits of the update (after signalling or restarting a sibling program): they block the
// user-interface thread on purpose. They share one sleeper with the script update's waits, so a
// test that puts its own sleeper in place sees every fixed wait of the program.
#pragma once

#include "servicefile/FixedWait.h"

namespace ui {

using servicefile::espera;
using servicefile::setSleeper;
using servicefile::Sleeper;

} // namespace ui
