/*
 * Checks how one look at the Trash turns the names present, the previous baseline and whether the
 * application is running into the next baseline and the names to offer.
 */
#include "shared/TrashBaseline.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using Names = std::set<std::string>;

TEST(TrashBaseline, OffersNewNamesOnlyWhileTheApplicationIsClosed) {
    EXPECT_EQ(advanceTrashBaseline({"A", "B"}, {"A"}, false), (TrashBaselineStep{{"A", "B"}, {"B"}}));

    // B is held back from the baseline as well as from the offers, so it still counts as new once
    // the application is closed.
    const auto whileRunning = advanceTrashBaseline({"A", "B"}, {"A"}, true);
    EXPECT_EQ(whileRunning, (TrashBaselineStep{{"A"}, {}}));
    EXPECT_EQ(advanceTrashBaseline({"A", "B"}, whileRunning.nextBaseline, false),
              (TrashBaselineStep{{"A", "B"}, {"B"}}));
}

TEST(TrashBaseline, ForgetsNamesThatLeftTheTrash) {
    EXPECT_EQ(advanceTrashBaseline({"A"}, {"A", "B"}, false), (TrashBaselineStep{{"A"}, {}}));
    EXPECT_EQ(advanceTrashBaseline({"A"}, {"A", "B"}, true), (TrashBaselineStep{{"A"}, {}}));
    // Both rules at once: B has left and is forgotten, while C waits.
    EXPECT_EQ(advanceTrashBaseline({"A", "C"}, {"A", "B"}, true), (TrashBaselineStep{{"A"}, {}}));
    EXPECT_EQ(advanceTrashBaseline({}, {"A"}, false), (TrashBaselineStep{{}, {}}));
    EXPECT_EQ(advanceTrashBaseline({"C"}, {}, false), (TrashBaselineStep{{"C"}, {"C"}}));
}

}  // namespace
}  // namespace corvanta
