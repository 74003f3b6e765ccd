#include "ftpupdate/RemoteFileComparison.h"

#include "util/LineText.h"

#include "platform/FileTimes.h"

#include <bitset>
#include <cmath>
#include <cstdint>

namespace ftpupdate {

bool isSubfolderEntry(const std::string& name) {
    return name == "Arquivos_dlls" || name == "NFe" || name == "TarvEmpresa";
}

namespace {

// The four characters of `raw` that stand before the name where a Unix line shows its year.
// Linear in the line and the name, however long a broken server makes them.
std::string yearField(const std::string& name, const std::string& raw) {
    std::bitset<256> inName;
    for (char c : name)
        inName.set(static_cast<unsigned char>(c));
    std::size_t p = 0; // counted from 1; 0 = no character of the name in the line
    for (std::size_t i = raw.size(); i > 0; --i) {
        if (inName.test(static_cast<unsigned char>(raw[i - 1]))) {
            p = i;
            break;
        }
    }
    const auto start = static_cast<std::int64_t>(p) - static_cast<std::int64_t>(name.size()) - 4;
    const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
    return from < raw.size() ? raw.substr(from, 4) : std::string();
}

} // namespace

std::string SO_DIGITOS(const std::string& text) {
    std::string digits;
    for (char c : util::trimText(text))
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

double correctedRemoteTime(const std::string& name, const ListingEntry& entry, int shiftIndicator) {
    double remote = entry.modified;
    if (entry.style == ListingStyle::Unix) {
        // A link's line ends with its target, which is not where the entry's year stands.
        std::string line = entry.raw;
        if (!line.empty() && line[0] == 'l') {
            const auto arrow = line.find(" -> ");
            if (arrow != std::string::npos)
                line.resize(arrow);
        }
        const std::string y = yearField(name, line);
        const util::DateTimeParts parts = util::decodeDateTime(remote);
        if (y.size() == 4 && SO_DIGITOS(y) == y && std::stoi(y) != parts.year) {
            // 29 February of a year that has none stays as listed.
            if (const auto moved = util::encodeDateTime(std::stoi(y), parts.month, parts.day))
                remote = *moved;
        }
    }
    if (shiftIndicator != 0)
        remote -= 3.0 / 24.0;
    return remote;
}

bool timesDiffer(double localTime, double remoteTime) {
    if (util::formatDateTimeMinutes(localTime) == util::formatDateTimeMinutes(remoteTime))
        return false;
    const auto ms = std::llround(std::fabs(remoteTime - localTime) * 86'400'000.0);
    return ms < 3'599'000 || ms > 3'600'999;
}

bool sizesDiffer(std::optional<std::int64_t> localSize, std::int64_t listedSize) {
    return localSize && listedSize >= 0 && *localSize != listedSize;
}

namespace {

template <typename LocalTime>
bool outOfDate(const std::string& name, int index, int shiftIndicator, double& remoteTime,
               const std::vector<ListingEntry>& listing, double now, LocalTime localTimeOf) {
    if (isSubfolderEntry(name))
        return false;
    // Without its listing entry nothing is known of the remote file: leave the local one alone.
    if (index < 0 || static_cast<std::size_t>(index) >= listing.size())
        return false;
    const std::optional<double> local = localTimeOf(name);
    const double localTime = local ? *local : util::dateOf(now);
    remoteTime =
        correctedRemoteTime(name, listing[static_cast<std::size_t>(index)], shiftIndicator);
    return timesDiffer(localTime, remoteTime);
}

} // namespace

bool ARQUIVO_DESATUALIZADO(const std::string& name, int index, int shiftIndicator,
                           double& remoteTime, const std::vector<ListingEntry>& listing,
                           double now) {
    return outOfDate(name, index, shiftIndicator, remoteTime, listing, now,
                     [](const std::string& file) { return platform::fileModifiedTime(file); });
}

bool ARQUIVO_DESATUALIZADO(const std::string& name, int index, int shiftIndicator,
                           double& remoteTime, const std::vector<ListingEntry>& listing,
                           const LocalFolderIndex& localFolder, double now) {
    return outOfDate(name, index, shiftIndicator, remoteTime, listing, now,
                     [&](const std::string& file) { return localFolder.modifiedTime(file); });
}

} // namespace ftpupdate
