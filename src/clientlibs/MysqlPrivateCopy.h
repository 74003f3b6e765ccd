// The private copy of the MySQL client library that the script server's connection loads in
// preference to the shared one, made at start and removed at the end.
#pragma once

namespace clientlibs {

// Copies the DLL folder's MySQL client to its private name when it is there; a failed copy is
// not reported, as the shared library is still there to be loaded. Throws when Sys_info.INI is
// there but cannot be read.
void makeMysqlPrivateCopy();

// Deletes the private copy when it is there. Throws when Sys_info.INI is there but cannot be read.
void removeMysqlPrivateCopy();

} // namespace clientlibs
