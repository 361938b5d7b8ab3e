#pragma once

#include <optional>
#include <string_view>

class QPalette;

namespace corvanta {

// The two looks every appearance-dependent colour has.
enum class Appearance { light, dark };

// What the environment variable CORVANTA_APPEARANCE forces: "dark" or "light"; nothing when it is
// unset or empty. Any other name matches neither appearance and reads as light, like an appearance
// the colours do not know.
std::optional<Appearance> forcedAppearance(std::optional<std::string_view> variable);

// Qt has no colour-scheme hint: a window colour darker than mid-grey (HSL lightness < 128) means dark.
Appearance appearanceFromWindowLightness(int lightness);

// The appearance to draw with under a palette: the forced one, else the one its window colour suggests.
// Reads the environment on every call so that a changed appearance applies at the next paint.
Appearance appearanceFor(const QPalette& palette);

}  // namespace corvanta
