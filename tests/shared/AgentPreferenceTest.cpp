/*
 * Checks that the switch reads as off until something is stored, then follows each write, and that
 * it is kept as a boolean under a fixed key.
 */
#include "shared/AgentPreference.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(AgentPreferenceTest, IsOffInAFreshDomainAndFollowsTheStoredSwitch) {
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(AgentPreference::isEnabled(defaults));
    EXPECT_TRUE(AgentPreference::setEnabled(true, defaults));
    EXPECT_TRUE(AgentPreference::isEnabled(defaults));
    EXPECT_EQ(defaults.object("CorvantaTrashAgentEnabled"), PlistValue(true));
    EXPECT_TRUE(AgentPreference::setEnabled(false, defaults));
    EXPECT_FALSE(AgentPreference::isEnabled(defaults));
}

}  // namespace
}  // namespace corvanta
