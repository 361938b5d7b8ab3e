#pragma once

#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/plist/PlistError.h"
#include "platform/plist/PlistStructureCheck.h"
#include "platform/plist/PlistValue.h"

namespace corvanta {

// True when the text, after a byte-order mark, blanks and comments, opens an old-style (OpenStep)
// dictionary "{" or array "(": the only roots worth reading as that format.
bool looksLikeOpenStepPropertyList(std::string_view text);

// Reads an old-style (OpenStep) text property list: dictionaries "{ key = value; }", arrays
// "( a, b, )", quoted strings with the format's escapes, unquoted strings, data "<0fbd 7a>" and
// "//" or "/* */" comments. Every scalar is a string, as in the format; a repeated key keeps its
// last value. The text must be UTF-8 (a byte-order mark is skipped). Nesting beyond
// limits.maxDepth gives tooDeep, more than limits.maxNodes values tooLarge, anything else that
// is not the format malformed.
Result<PlistValue, PlistError> parseOpenStepPropertyList(std::string_view text, PlistStructureLimits limits);

}  // namespace corvanta
