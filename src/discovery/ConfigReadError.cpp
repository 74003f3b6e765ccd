#include "discovery/ConfigReadError.h"

namespace discovery {

ConfigReadError::ConfigReadError(const std::string& fileName, const std::string& reason)
    : util::Failure("Não foi possível ler o arquivo \"" + fileName + "\": " + reason),
      fileName_(fileName) {}

} // namespace discovery
