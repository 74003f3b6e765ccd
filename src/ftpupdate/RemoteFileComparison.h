// Whether a remote file of the update server is to be fetched, judged by its listed time.
#pragma once

#include "ftpupdate/ListingEntry.h"
#include "ftpupdate/LocalFolderIndex.h"
#include "util/DateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ftpupdate {

// The root listing's entries that are the installation's subfolders, each updated from its own
// listing: "Arquivos_dlls", "NFe" and "TarvEmpresa".
bool isSubfolderEntry(const std::string& name);

// The text trimmed, keeping only its decimal digits, in order.
std::string SO_DIGITOS(const std::string& text);

// The remote time of listing entry `index` as the comparison uses it: the year written before the
// name in the raw line when it differs (date kept, time 00:00; left alone when that date does not
// exist or the line is in DOS layout, whose digits there are the size), then three hours earlier
// when `shiftIndicator` is not 0.
double correctedRemoteTime(const std::string& name, const ListingEntry& entry, int shiftIndicator);

// Whether two times differ enough to fetch: not within the same minute, and not one hour apart
// (59:59 up to 1:00:00.999, either way).
bool timesDiffer(double localTime, double remoteTime);

// Whether a local file's size shows that it is not the listed file (a cut or a full disk left it
// short, though dated as the server lists it): both sizes known and different.
bool sizesDiffer(std::optional<std::int64_t> localSize, std::int64_t listedSize);

// Yes = fetch the remote file `name`. The local file of that name in the current folder is
// compared (as today at 00:00 when it is missing). The subfolder entries "Arquivos_dlls", "NFe"
// and "TarvEmpresa" and an index outside `listing` answer no and leave `remoteTime` alone;
// otherwise `remoteTime` receives the corrected remote time, whatever the answer.
bool ARQUIVO_DESATUALIZADO(const std::string& name, int index, int shiftIndicator,
                           double& remoteTime, const std::vector<ListingEntry>& listing,
                           double now = util::now());
// The same, taking the local file's time from a folder read once (the current folder).
bool ARQUIVO_DESATUALIZADO(const std::string& name, int index, int shiftIndicator,
                           double& remoteTime, const std::vector<ListingEntry>& listing,
                           const LocalFolderIndex& localFolder, double now = util::now());

} // namespace ftpupdate
