// Answers of the address-resolution service and the day cache's lines read back.
#include "dates/DatePattern.h"
#include "dates/ShortDate.h"
#include "scriptserver/ResolutionRules.h"
#include "util/Unscramble.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = scriptserver::acceptedServiceAnswer(net::HttpResponse{true, 200, text});
    if (value) {
        // What is written to the day cache must read back as one line.
        for (char c : *value) {
            if (c == '\r' || c == '\n' || c == '\0')
                __builtin_trap();
        }
        (void)util::Unscramble(*value);
    }
    (void)dates::parseShortDate(text);
    const auto cut = text.find('\n');
    if (cut != std::string::npos)
        (void)dates::parseDateByPattern(text.substr(0, cut), text.substr(cut + 1));
    return 0;
}
