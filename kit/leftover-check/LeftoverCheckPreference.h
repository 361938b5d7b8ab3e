#pragma once

#include <string_view>

#include "platform/foundation/UserDefaults.h"
#include "shared/LeftoverCheckLaunch.h"

namespace corvanta {

// The user's switch for the weekly leftover check.
namespace LeftoverCheckPreference {

inline constexpr std::string_view defaultsKey = "CorvantaWeeklyLeftoverCheckEnabled";

// A missing value reads as false.
bool isEnabled(const UserDefaults& defaults);
// False when the value could not be stored.
bool setEnabled(bool enabled, UserDefaults& defaults);

}  // namespace LeftoverCheckPreference

}  // namespace corvanta
