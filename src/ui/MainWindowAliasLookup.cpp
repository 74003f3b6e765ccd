/*
 * Returns the value found by the alias lookup, and when the lookup reports an empty argument it
 * first shows the kParametrosIncorretos message to the user.
 */
#include "discovery/AliasLookup.h"
#include "discovery/AliasTexts.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"

std::string Tfrmdaltraupdate::PegaBDEdados2(const std::string& base, const std::string& par) {
    const auto result = discovery::aliasParameterOrEmpty(base, par);
    if (result.status == discovery::AliasLookupStatus::EmptyArgument)
        ui::showMessage(QString::fromUtf8(discovery::alias_texts::kParametrosIncorretos));
    return result.value;
}
