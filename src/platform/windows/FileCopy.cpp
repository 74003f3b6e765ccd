/*
 * Copies and deletes files with the wide Windows calls; CopyFileW's last argument means
 * fail-if-exists, so overwrite is passed inverted.
 */
#include "platform/Platform.h"
#include "platform/windows/AnsiText.h"

#include <windows.h>

namespace platform {

bool copyFile(const std::string& from, const std::string& to, bool overwrite) {
    return CopyFileW(toWide(from).c_str(), toWide(to).c_str(), overwrite ? FALSE : TRUE) != 0;
}

bool deleteFile(const std::string& path) {
    return DeleteFileW(toWide(path).c_str()) != 0;
}

} // namespace platform
