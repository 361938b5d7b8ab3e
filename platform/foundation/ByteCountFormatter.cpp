/*
 * Turns a signed byte count into short decimal text with integer arithmetic alone, so no
 * floating-point error can disturb the rounding. Zero, one and counts below 1,000 are worded
 * directly. Larger counts climb the unit table until the rounded value stays below 1,000, and that
 * rounded integer is then printed with a decimal point put into it.
 */
#include "platform/foundation/ByteCountFormatter.h"

#include <array>
#include <string_view>

namespace corvanta {
namespace {

struct Unit {
    std::string_view name;
    int decimals;
};

constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

std::uint64_t powerOfTen(int exponent) {
    std::uint64_t value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// Rounds bytes / 10^(3·(unitIndex+1)) to the unit's decimals, as an integer count of its last digit.
std::uint64_t scaled(std::uint64_t bytes, std::size_t unitIndex) {
    // For 1,550,000 bytes in MB the divisor is 10^5: quotient 15, remainder 50,000, exactly half,
    // so the result is 16, printed as "1.6".
    const std::uint64_t divisor = powerOfTen(3 * static_cast<int>(unitIndex + 1) - units[unitIndex].decimals);
    const std::uint64_t quotient = bytes / divisor;
    const std::uint64_t remainder = bytes % divisor;
    return remainder >= divisor - remainder ? quotient + 1 : quotient;
}

std::string withDecimals(std::uint64_t digits, int decimals) {
    const std::uint64_t scale = powerOfTen(decimals);
    std::string text = std::to_string(digits / scale);
    if (decimals == 0) return text;
    std::string fraction = std::to_string(digits % scale);
    // Restores leading zeros: 205 with two decimals leaves "5", which must become "05" to give
    // "2.05".
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

}  // namespace

std::string formatByteCount(std::int64_t byteCount) {
    if (byteCount == 0) return "Zero KB";
    const std::string sign = byteCount < 0 ? "-" : "";
    // Negated as unsigned, because the lowest int64 has no positive counterpart.
    const std::uint64_t bytes = byteCount < 0 ? 0 - static_cast<std::uint64_t>(byteCount) : static_cast<std::uint64_t>(byteCount);
    if (bytes == 1) return sign + "1 byte";
    if (bytes < 1000) return sign + std::to_string(bytes) + " bytes";
    std::size_t unit = 0;
    while (unit + 1 < units.size() && scaled(bytes, unit) >= 1000 * powerOfTen(units[unit].decimals)) ++unit;
    return sign + withDecimals(scaled(bytes, unit), units[unit].decimals) + " " + std::string(units[unit].name);
}

}  // namespace corvanta
