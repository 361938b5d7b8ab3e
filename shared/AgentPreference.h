#pragma once

#include <string_view>

#include "platform/foundation/UserDefaults.h"

namespace corvanta {

// Whether the user wants the Trash sentinel agent to watch while the application is closed.
namespace AgentPreference {

inline constexpr std::string_view defaultsKey = "CorvantaTrashAgentEnabled";

// A missing value reads as false.
bool isEnabled(const UserDefaults& defaults);
// False when the value could not be stored.
bool setEnabled(bool enabled, UserDefaults& defaults);

}  // namespace AgentPreference

}  // namespace corvanta
