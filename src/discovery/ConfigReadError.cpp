#include "discovery/ConfigReadError.h"

#include "platform/Platform.h"

namespace discovery {

ConfigReadError::ConfigReadError(const std::string& fileName, const std::string& reason)
    // The path is in the system's code page; the message is UTF-8 throughout.
    : util::Failure("Não foi possível ler o arquivo \"" + platform::systemTextToUtf8(fileName) +
                    "\": " + reason),
      fileName_(fileName) {}

} // namespace discovery
