/*
 * Returns the version string the build defines as DAU_PROGRAM_VERSION.
 */
#include "startup/ProgramVersion.h"

namespace startup {

const char* programVersion() {
    return DAU_PROGRAM_VERSION;
}

} // namespace startup
