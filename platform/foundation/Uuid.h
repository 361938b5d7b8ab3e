#pragma once

#include <string>
#include <string_view>

namespace corvanta {

// A random (version 4) UUID in upper case, as the platform writes it.
std::string makeUuidString();
// The name-based (version 5) UUID of `name` within the namespace UUID `namespaceUuid`, in upper
// case: the same inputs always give the same UUID. Empty when `namespaceUuid` is not a UUID.
std::string nameBasedUuidString(std::string_view namespaceUuid, std::string_view name);
// True for the 8-4-4-4-12 hexadecimal form, either case.
bool isUuidString(std::string_view text);
// Upper-cases a valid UUID text; other text comes back unchanged.
std::string canonicalUuidString(std::string_view text);

}  // namespace corvanta
