#include "platform/Console.h"

namespace platform {

void attachParentConsole() {}

} // namespace platform
