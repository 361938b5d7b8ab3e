#pragma once

#include <optional>
#include <string_view>

#include "platform/plist/PlistValue.h"

namespace corvanta {

// Reads the plain XML property lists that writers commonly produce (Info.plists above all)
// without libplist's node tree: an optional "<?xml …?>" and DOCTYPE, then one <plist> holding
// dictionaries, arrays, strings, decimal integers and booleans, with the five named entities.
// Anything beyond that form (comments, CDATA, other elements or entities, duplicate keys, empty
// element shorthands, deep nesting, stray text, malformed bytes) gives none, and the full parser
// decides; what it does read equals the full parser's result.
std::optional<PlistValue> parsePlainXmlPropertyList(std::string_view bytes);

}  // namespace corvanta
