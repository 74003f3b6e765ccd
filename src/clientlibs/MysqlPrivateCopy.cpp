/*
 * Makes and removes the private copy of the MySQL client in the DLL folder. Each call reads the
 * folder again, so a make and a later remove agree only while that folder stays the same.
 */
#include "clientlibs/MysqlPrivateCopy.h"

#include "discovery/SysInfoFile.h"
#include "platform/LibraryNames.h"
#include "platform/Platform.h"

#include <string>

namespace clientlibs {

void makeMysqlPrivateCopy() {
    const std::string dllFolder = discovery::readDllFolder();
    const std::string client = dllFolder + platform::kMysqlClientFile;
    if (platform::exists(client)) {
        platform::copyFile(client, dllFolder + platform::kMysqlPrivateCopyFile, true);
    }
}

void removeMysqlPrivateCopy() {
    const std::string privateCopy = discovery::readDllFolder() + platform::kMysqlPrivateCopyFile;
    if (platform::exists(privateCopy)) {
        platform::deleteFile(privateCopy);
    }
}

} // namespace clientlibs
