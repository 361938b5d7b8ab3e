#pragma once

#include <string>
#include <string_view>

namespace corvanta {

// A random (version 4) UUID in upper case, as the platform writes it.
std::string makeUuidString();
// True for the 8-4-4-4-12 hexadecimal form, either case.
bool isUuidString(std::string_view text);
// Upper-cases a valid UUID text; other text comes back unchanged.
std::string canonicalUuidString(std::string_view text);

}  // namespace corvanta
