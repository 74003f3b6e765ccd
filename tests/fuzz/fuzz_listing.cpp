// LIST replies as a hostile server may send them: split into lines, parsed, and every rule that
// reads a listing line applied to every entry.
#include "ftpupdate/ListingParser.h"
#include "ftpupdate/PathWords.h"
#include "ftpupdate/RemoteFileComparison.h"
#include "net/FtpListingLines.h"
#include "net/FtpTempFile.h"
#include "net/FtpUrl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double now = 45000.5; // a fixed day, so that runs repeat
    const auto lines = net::splitListingLines(text);
    const auto entries = ftpupdate::parseListing(lines, now);
    for (const auto& entry : entries) {
        const std::string word = ftpupdate::ULTIMA_PALAVRA(entry.raw);
        for (const std::string& name : {entry.name, word}) {
            const double remote = ftpupdate::correctedRemoteTime(name, entry, 1);
            (void)ftpupdate::timesDiffer(now, remote);
            (void)ftpupdate::SO_DIGITOS(name);
            if (net::safeRemoteName(name)) {
                // A safe name never holds what would split or cut it on its way.
                for (char c : name) {
                    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
                        __builtin_trap();
                }
            }
            (void)net::printableName(name);
            (void)net::isTemporaryName(name);
        }
    }
    return 0;
}
