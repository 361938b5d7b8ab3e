#pragma once

#include <cstddef>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/plist/PlistError.h"

namespace corvanta {

// Bounds that keep a property list parser's recursion and memory in check.
struct PlistStructureLimits {
    std::size_t maxDepth = 512;
    std::size_t maxNodes = 1 << 20;
};

// Walks the object graph of a "bplist00" file through checked offsets, before the real parser
// sees it: refuses bad trailers and offsets, cycles, nesting beyond maxDepth, and graphs whose
// shared containers expand to more than maxNodes nodes.
Result<Done, PlistError> checkBinaryPlistStructure(std::string_view bytes, PlistStructureLimits limits);

// Counts the nesting of <array> and <dict> elements (skipping comments, CDATA and declarations)
// and refuses nesting beyond maxDepth.
Result<Done, PlistError> checkXmlPlistNesting(std::string_view bytes, std::size_t maxDepth);

}  // namespace corvanta
