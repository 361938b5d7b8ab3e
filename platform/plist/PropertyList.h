#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/plist/PlistError.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// Reads an XML or binary ("bplist00") property list. The size cap is checked before parsing, and
// the structure is checked before the parser recurses into it; malformed bytes give an error.
// XML has no UID element: there a keyed-archive reference reads as the "CF$UID" dictionary it is.
Result<PlistValue, PlistError> parsePropertyList(std::string_view bytes, std::size_t maxBytes);

// Reads a regular file of at most maxBytes and parses it.
Result<PlistValue, PlistError> readPropertyListFile(const std::string& path, std::size_t maxBytes);

// Writers for values built by this program. Strings end at their first NUL; dates keep whole
// microseconds in binary and whole seconds in XML, within about 68 years of 2001-01-01
// (libplist's 32-bit seconds) and clamped outside it; UIDs are written as binary UIDs, or as
// "CF$UID" dictionaries in XML.
std::string binaryPropertyList(const PlistValue& value);
std::string xmlPropertyList(const PlistValue& value);

}  // namespace corvanta
