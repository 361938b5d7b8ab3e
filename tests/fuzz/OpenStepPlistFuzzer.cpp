// libFuzzer target for the old-style (OpenStep) property-list reader; not part of the default build.
// Build and run with scripts/fuzz-openstep-plist.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/plist/OpenStepPlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)corvanta::looksLikeOpenStepPropertyList(text);
    (void)corvanta::parseOpenStepPropertyList(text, corvanta::PlistStructureLimits{});
    return 0;
}
