/*
 * ExtractWindowsDir returns platform::windowsFolder's answer as it is.
 */
#include "platform/Platform.h"
#include "util/Util.h"

std::string ExtractWindowsDir() {
    return platform::windowsFolder();
}
