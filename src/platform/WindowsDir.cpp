#include "platform/WindowsDir.h"
#include "platform/Platform.h"

std::string ExtractWindowsDir() {
    return platform::windowsFolder();
}
