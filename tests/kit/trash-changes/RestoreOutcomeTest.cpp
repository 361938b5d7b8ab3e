/*
 * Checks for which outcomes restoredPath gives a path. The outcomes are made directly, without
 * touching files.
 */
#include "kit/trash-changes/RestoreOutcome.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using R = RestoreOutcome;

TEST(RestoreOutcomeTest, OnlyAnItemBackAtItsPlaceHasARestoredPath) {
    // A path is expected in two cases: a full restore, and a copy whose source could not be
    // removed, since the item is at its place then too. The others have left nothing there and
    // give no value.
    const struct {
        const char* name;
        RestoreOutcome outcome;
        std::optional<std::string> path;
    } cases[] = {
        {"restored", R::restored("/Users/u/Documents/notes.txt", RestoreStrategy::copyVerifyRemove, "notes.txt"),
         "/Users/u/Documents/notes.txt"},
        {"copy left in the Trash", R::sourceRemoveFailed("/Users/u/Documents/notes (restored).txt", "notes.txt"),
         "/Users/u/Documents/notes (restored).txt"},
        {"rejected", R::rejected(RestoreRejection::noFreeName), std::nullopt},
        {"copy failed", R::copyFailed("copy"), std::nullopt},
        {"failed", R::failed("rename errno 5"), std::nullopt},
        {"source gone", R::sourceGone(), std::nullopt},
        {"destination taken", R::destTaken(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.restoredPath(), c.path);
    }
}

}  // namespace
}  // namespace corvanta
