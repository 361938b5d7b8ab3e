/*
 * Reads and writes one boolean in the given UserDefaults under the shared key defaultsKey.
 */
#include "shared/AgentPreference.h"

namespace corvanta::AgentPreference {

bool isEnabled(const UserDefaults& defaults) { return defaults.boolForKey(defaultsKey); }

bool setEnabled(bool enabled, UserDefaults& defaults) { return defaults.setBool(defaultsKey, enabled); }

}  // namespace corvanta::AgentPreference
