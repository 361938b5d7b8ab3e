/*
 * Builds reports from hand-made outcomes and checks the totals and the verdict derived from them.
 * The paths are plain text, so no file is touched. One test sums a mixed list, the other shows
 * what turns full success into false.
 */
#include "kit/trash-changes/DeleteReport.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(DeleteReport, SumsTheOutcomes) {
    DeleteReport report;
    report.finished = true;
    report.outcomes = {
        ItemOutcome::deleted("/T/a", 100),
        ItemOutcome::wouldDelete("/T/b", 20),
        ItemOutcome::alreadyGone("/T/c"),
        ItemOutcome::blocked("/T/d", BlockerKind::userLocked()),
        ItemOutcome::blocked("/T/e", BlockerKind::runningApp("com.example.app")),
        ItemOutcome::blocked("/T/f", BlockerKind::systemImmutable()),
        ItemOutcome::blocked("/T/g", BlockerKind::userLocked()),
        ItemOutcome::blocked("/T/h", BlockerKind::permission()),
        ItemOutcome::skippedUnsafe("/T/..", SkipReason::outsideTrash),
        ItemOutcome::failed("/T/i", 5, "unlink"),
    };
    // Deleted, would-delete and already-gone items each count as cleared, which gives 3. The bytes
    // are 100 + 20 = 120, since the item already gone brings no size.
    EXPECT_EQ(report.clearedCount(), 3);
    EXPECT_EQ(report.bytesReclaimed(), 120);
    EXPECT_EQ(report.blockedCount(), 5);
    EXPECT_EQ(report.unsafeCount(), 1);
    EXPECT_EQ(report.failedCount(), 1);
    EXPECT_EQ(report.userLockedPaths(), (std::vector<std::string>{"/T/d", "/T/g"}));
    // The five blocked items split into 2 + 1 + 1 + 0 + 1: two user locks, three kinds met once,
    // and a zero for a kind absent from the list.
    EXPECT_EQ(report.blockerBreakdown(), (BlockerBreakdown{2, 1, 1, 0, 1}));
    EXPECT_FALSE(report.fullySucceeded());
}

TEST(DeleteReport, FullySucceedsOnlyWhenFinishedWithNothingInTheWay) {
    const std::vector<ItemOutcome> cleared = {ItemOutcome::deleted("/T/a", 1), ItemOutcome::alreadyGone("/T/b")};
    EXPECT_TRUE((DeleteReport{DeleteMode::deleteSelection, false, cleared, true}.fullySucceeded()));
    EXPECT_FALSE((DeleteReport{DeleteMode::deleteSelection, false, cleared, false}.fullySucceeded()));
    for (const auto& spoiler : {ItemOutcome::blocked("/T/c", BlockerKind::busy()),
                                ItemOutcome::failed("/T/c", 0, "rmdir"),
                                ItemOutcome::skippedUnsafe("/T/c", SkipReason::notInTrashAfterRealpath)}) {
        // A fresh copy per round leaves one spoiler at a time, so each must defeat success by
        // itself.
        auto outcomes = cleared;
        outcomes.push_back(spoiler);
        EXPECT_FALSE((DeleteReport{DeleteMode::deleteSelection, false, outcomes, true}.fullySucceeded()));
    }
}

}  // namespace
}  // namespace corvanta
