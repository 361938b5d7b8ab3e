#pragma once

#include <cstdint>
#include <string>

namespace corvanta {

// The platform's file-style byte count in decimal units: "Zero KB", "1 byte", "999 bytes",
// "12 KB", "1.5 MB", "2.25 GB", … (KB without decimals, MB with one, GB and above with two,
// trailing zeros dropped, halves rounded up, a value that rounds to 1,000 moving to the next unit).
std::string formatByteCount(std::int64_t byteCount);

}  // namespace corvanta
