/*
 * Checks how a listing of plug-ins is read for one extension: the mark in front of its identifier
 * decides the election, and isEnabled reduces that to yes, no or no answer.
 */
#include "kit/inspection/FinderExtensionState.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using FinderExtensionState::Election;

TEST(FinderExtensionStateTest, ReadsTheElectionFromMatchingLines) {
    const std::string id = "com.dwo.corvanta.FinderExtension";
    // Without a matching line there is no yes or no at all. Both "+" and "!" count as enabled
    // elections, but isEnabled is true only for "+". A "-" or a blank means off, and the
    // unfamiliar "=" gives unknown.
    const struct {
        std::string output;
        Election election;
        std::optional<bool> enabled;
    } cases[] = {
        {"", Election::notFound, std::nullopt},
        {"+    com.other.plugin(1.0)\n", Election::notFound, std::nullopt},
        {"+    " + id + "(1.0)\n", Election::enabled, true},
        {"!    " + id + "(1.0)\n", Election::enabled, false},
        {"-    " + id + "(1.0)\n     " + id + "(2.0)\n", Election::off, false},
        {"-    " + id + "(1.0)\n     " + id + "(2.0)\n=    " + id + "(3.0)\n", Election::unknown, false},
        {"\t" + id + "\n\n", Election::off, false},
        {"+    " + id + "Helper(1.0)\n", Election::enabled, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(FinderExtensionState::election(c.output, id), c.election);
        EXPECT_EQ(FinderExtensionState::isEnabled(c.output, id), c.enabled);
    }
    EXPECT_EQ(FinderExtensionState::description(Election::notFound), "notFound");
}

}  // namespace
}  // namespace corvanta
