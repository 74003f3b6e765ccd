// Failure to read a configuration file that exists: an input/output error for the caller to report.
#pragma once

#include "util/Failure.h"

#include <string>

namespace discovery {

class ConfigReadError : public util::Failure {
  public:
    ConfigReadError(const std::string& fileName, const std::string& reason);

    // The file as it was named when reading failed.
    const std::string& fileName() const { return fileName_; }

  private:
    std::string fileName_;
};

} // namespace discovery
