/*
 * Hands the text back unchanged; no conversion happens here.
 */
#include "platform/Platform.h"

namespace platform {

std::string systemTextToUtf8(const std::string& text) {
    return text;
}

} // namespace platform
