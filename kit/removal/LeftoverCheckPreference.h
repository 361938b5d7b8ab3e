#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UserDefaults.h"

namespace corvanta {

// The user's switch for the weekly leftover check.
namespace LeftoverCheckPreference {

inline constexpr std::string_view defaultsKey = "CorvantaWeeklyLeftoverCheckEnabled";

// A missing value reads as false.
bool isEnabled(const UserDefaults& defaults);
// False when the value could not be stored.
bool setEnabled(bool enabled, UserDefaults& defaults);

}  // namespace LeftoverCheckPreference

// How a launch of the application executable is recognised as the scheduled headless check.
namespace LeftoverCheckLaunch {

inline constexpr std::string_view argument = "--scheduled-leftover-check";

// True when any argument is `argument`, or else when XPC_SERVICE_NAME equals the job's label.
bool isRequested(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                 std::string_view jobLabel);

}  // namespace LeftoverCheckLaunch

}  // namespace corvanta
