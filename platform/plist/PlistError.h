#pragma once

namespace corvanta {

// Why bytes could not become a property list.
enum class PlistError {
    unreadable,  // the file could not be opened or read
    tooLarge,    // over the caller's byte cap, or expands to too many nodes
    malformed,   // not a well-formed XML or binary property list
    tooDeep,     // containers nested beyond the supported depth
};

}  // namespace corvanta
