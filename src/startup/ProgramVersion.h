// The program's version, as the build names it.
#pragma once

namespace startup {

const char* programVersion();

} // namespace startup
