/*
 * Picks the company database alias by testing the current folder's files in a fixed order and
 * returning at the first that exists, so an earlier file shadows every later source.
 */
#include "discovery/CompanyAliasSource.h"

#include "discovery/CurrentFolderFile.h"
#include "discovery/MarkerFiles.h"
#include "discovery/TextFileLines.h"
#include "util/LineText.h"

namespace discovery {

std::string companyDatabaseAlias() {
    if (const auto file = findInCurrentFolder("TARVEMPRESA.CFG"))
        return TextFileLines::read(*file, 1).line(1);
    if (const auto file = findInCurrentFolder("SYS_INFO_TARVEMPRESA.INI"))
        return util::trimText(util::columnText(TextFileLines::read(*file, 1).line(1), 15, 30));
    if (onlineMarkerPresent())
        return "@74239746F7";
    return "VEZUZORUDO";
}

} // namespace discovery
