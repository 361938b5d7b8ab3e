#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

// Assembles a "bplist00" file from raw object encodings (marker byte and content, references one
// byte wide), for inputs the regular writer cannot or should not make: cycles, bad references,
// huge flat tables. Offsets are four bytes wide.
std::string rawBinaryPlist(const std::vector<std::string>& objects, std::uint8_t topObject = 0);

// Encodings of single objects; a length of 15 or more follows the marker as an integer.
std::string rawArray(const std::vector<std::uint8_t>& references);
std::string rawDictionary(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& keyValueReferences);
std::string rawAsciiString(const std::string& text);
std::string rawUid(std::uint8_t index);
// A date: seconds since 2001-01-01 as a big-endian double.
std::string rawDate(double secondsSinceReference);

}  // namespace corvanta
