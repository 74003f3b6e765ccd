// Lookup of one alias parameter, such as the database location under "SERVER NAME".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace discovery {

// The alias parameter that holds a database's location.
inline constexpr const char* kServerNameParameter = "SERVER NAME";

// The value of parameter `param` in an alias's parameter lines. A line counts when it starts
// with `param` and "="; for `param` "SERVER NAME" a line starting with "DATABASE NAME=" counts
// too. The value is at most 100 characters, not trimmed; the last line that counts wins; empty
// when none counts. Parameter names are case-sensitive.
std::string aliasParameterValue(const std::vector<std::string>& lines, const std::string& param);

enum class AliasLookupStatus {
    Looked,        // the engine answered; `value` is empty when the alias lacks the parameter
    EmptyArgument, // alias or parameter name empty: the engine was not asked
    EngineError,   // the engine failed (an unknown alias included); see `engineMessage`
};

struct AliasLookupResult {
    AliasLookupStatus status = AliasLookupStatus::Looked;
    std::string value;         // empty unless the status is Looked
    std::string engineMessage; // set when the status is EngineError
};

// The lookup shared by both variants: asks the alias store for `alias`'s lines and applies
// aliasParameterValue. Never throws for an engine error; the caller picks its own reaction.
AliasLookupResult aliasParameterOrEmpty(const std::string& alias, const std::string& param);

// The user-facing message for an engine error: "Erro ao buscar dados do BDE", CR, the engine's
// message, CR, CR, "Verifique.".
std::string aliasEngineErrorMessage(const std::string& engineMessage);

using AliasMessageSink = std::function<void(const std::string&)>;

// Parameter `param` of alias `alias`, empty when it cannot be had. An empty argument returns empty
// text silently; an engine error is told through `notify` (aliasEngineErrorMessage) first.
std::string PegaParametroAlias(const std::string& alias, const std::string& param,
                               const AliasMessageSink& notify);

} // namespace discovery
