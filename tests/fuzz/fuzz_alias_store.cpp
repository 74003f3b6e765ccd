// The alias store as a hand (or a broken disk) may have left it.
#include "FuzzTempFile.h"

#include "discovery/AliasLookup.h"
#include "discovery/AliasStore.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzInputFile(data, size);
    for (const char* alias : {"LOJA", "VEZUZORUDO", ""}) {
        try {
            const auto lines = discovery::aliasParametersFrom(path, alias);
            (void)discovery::aliasParameterValue(lines, "SERVER NAME");
            (void)discovery::aliasParameterValue(lines, "USER NAME");
        } catch (const discovery::AliasError&) {
        }
    }
    return 0;
}
