// The system folder of a Tarv-Empresa installation as named by dir_sist.cfg.
#pragma once

#include <optional>
#include <string>

namespace discovery {

// Line 1 of "dir_sist.cfg" in the current folder, as read; empty when the file does not exist.
// Throws ConfigReadError when it exists but cannot be read.
std::optional<std::string> readSystemFolderOverride();

// `folder` ending with a folder separator: the native one is appended unless the text already
// ends with '\' or '/' (an empty text becomes the separator alone).
std::string withTrailingSeparator(const std::string& folder);

} // namespace discovery
