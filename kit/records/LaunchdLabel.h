#pragma once

#include <string_view>

namespace corvanta {

// A launchd job label: a letter or digit, then up to 255 letters, digits, ".", "_" or "-".
inline constexpr std::string_view launchdLabelPattern = "^[A-Za-z0-9][A-Za-z0-9._-]{0,255}$";

// Whole-text match of launchdLabelPattern.
bool isLaunchdLabel(std::string_view text);

}  // namespace corvanta
