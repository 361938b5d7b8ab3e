/*
 * Keeps the switch as one Boolean in the given user defaults, under a key both functions share.
 */
#include "kit/leftover-check/LeftoverCheckPreference.h"

namespace corvanta {

bool LeftoverCheckPreference::isEnabled(const UserDefaults& defaults) { return defaults.boolForKey(defaultsKey); }

bool LeftoverCheckPreference::setEnabled(bool enabled, UserDefaults& defaults) {
    return defaults.setBool(defaultsKey, enabled);
}

}  // namespace corvanta
