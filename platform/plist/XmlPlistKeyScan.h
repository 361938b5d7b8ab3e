#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace corvanta {

// The string entries under `keys` of an XML property list whose root is a dictionary, read in one
// pass without building the rest. Absent whenever the list is not plainly of the common form (a
// binary list, a comment, CDATA, an unknown entity, an asked key holding another kind or given
// twice, anything malformed): the full parser then decides, so the result never differs from it.
std::optional<PlistValue::Dictionary> scanXmlPlistStrings(std::string_view bytes, std::span<const char* const> keys);

}  // namespace corvanta
