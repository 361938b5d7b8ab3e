#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvanta {

// How a launch of the application executable is recognised as the scheduled headless check.
namespace LeftoverCheckLaunch {

inline constexpr std::string_view argument = "--scheduled-leftover-check";

// True when any argument is `argument`, or else when XPC_SERVICE_NAME equals the job's label.
bool isRequested(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                 std::string_view jobLabel);

}  // namespace LeftoverCheckLaunch

}  // namespace corvanta
