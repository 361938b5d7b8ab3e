#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/plist/PlistError.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// Reads an XML, binary ("bplist00") or old-style (OpenStep) property list; the old-style format
// is recognised by a root dictionary or array. The size cap is checked before parsing, and the
// structure is checked before the parser recurses into it; malformed bytes give an error.
// XML has no UID element: there a keyed-archive reference reads as the "CF$UID" dictionary it is.
// Dates read to the nearest microsecond; beyond the clock's range (about 1678-2262) they saturate.
Result<PlistValue, PlistError> parsePropertyList(std::string_view bytes, std::size_t maxBytes);

// Parses as parsePropertyList does, but of an XML or binary root dictionary keeps only the entries
// under `keys`; the other values are neither converted nor examined. Any other root, and an
// old-style list, is kept whole.
Result<PlistValue, PlistError> parsePropertyListKeys(std::string_view bytes, std::size_t maxBytes,
                                                     std::span<const char* const> keys);

// Reads a regular file of at most maxBytes and parses it.
Result<PlistValue, PlistError> readPropertyListFile(const std::string& path, std::size_t maxBytes);

// Writers for values built by this program. Strings end at their first NUL; dates keep whole
// microseconds in binary and whole seconds in XML; UIDs are written as binary UIDs, or as
// "CF$UID" dictionaries in XML.
std::string binaryPropertyList(const PlistValue& value);

// Sets (or, with no value, removes) one key of a property list whose root is a dictionary and
// writes the whole list in binary form. Every other value is carried over as the parser holds it,
// not through the value tree, so it is written back exactly as read. A root of another kind is
// malformed.
Result<std::string, PlistError> binaryPropertyListSettingValue(std::string_view bytes, std::string_view key,
                                                               const std::optional<PlistValue>& value,
                                                               std::size_t maxBytes);
std::string xmlPropertyList(const PlistValue& value);

}  // namespace corvanta
