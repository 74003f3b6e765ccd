/*
 * Finds one parameter of an alias: aliasParameterOrEmpty reads the alias's lines from the store
 * and picks the value with aliasParameterValue, turning any std::exception into an EngineError
 * status. PegaParametroAlias adds the user-facing reaction, handing the built message to the sink,
 * when one is given, before returning the value, which is empty on any failure.
 */
#include "discovery/AliasLookup.h"

#include "discovery/AliasStore.h"
#include "discovery/AliasTexts.h"

#include <exception>
#include <string_view>
#include <utility>

namespace discovery {

namespace {

constexpr std::string_view kDatabaseNameEq = "DATABASE NAME=";
constexpr std::size_t kMaxValue = 100;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string aliasParameterValue(const std::vector<std::string>& lines, const std::string& param) {
    const std::string nameEq = param + "=";
    std::string result;
    // No early exit: a later line that counts replaces an earlier one.
    for (const std::string& line : lines) {
        // For "SERVER NAME", a "DATABASE NAME=x" line counts too, and its value starts after that
        // prefix rather than after param and "=".
        const bool databaseName = startsWith(line, kDatabaseNameEq);
        const bool counts =
            startsWith(line, nameEq) || (param == kServerNameParameter && databaseName);
        if (!counts)
            continue;
        const std::size_t from = databaseName ? kDatabaseNameEq.size() : nameEq.size();
        // substr stops at kMaxValue characters or at the line's end, so "SERVER NAME=C:\DB.GDB"
        // yields "C:\DB.GDB", untrimmed.
        result = line.substr(from, kMaxValue);
    }
    return result;
}

AliasLookupResult aliasParameterOrEmpty(const std::string& alias, const std::string& param) {
    AliasLookupResult result;
    if (alias.empty() || param.empty()) {
        result.status = AliasLookupStatus::EmptyArgument;
        return result;
    }
    try {
        result.value = aliasParameterValue(aliasParameters(alias), param);
    } catch (const std::exception& error) {
        result.status = AliasLookupStatus::EngineError;
        // Keeps the value empty on failure, as the result promises.
        result.value.clear();
        result.engineMessage = error.what();
    }
    return result;
}

std::string aliasEngineErrorMessage(const std::string& engineMessage) {
    return std::string(alias_texts::kErroBuscarDadosBde) + "\r" + engineMessage + "\r\r" +
           alias_texts::kVerifique;
}

std::string PegaParametroAlias(const std::string& alias, const std::string& param,
                               const AliasMessageSink& notify) {
    AliasLookupResult result = aliasParameterOrEmpty(alias, param);
    if (result.status == AliasLookupStatus::EngineError && notify)
        notify(aliasEngineErrorMessage(result.engineMessage));
    return std::move(result.value);
}

} // namespace discovery
