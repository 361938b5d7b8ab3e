/*
 * Checks how candidates for deletion are admitted or skipped, and how the resulting plan decides
 * on a typed confirmation. The planner works on paths and flags given in the candidates, so the
 * paths here need not exist. The plan keeps one item per candidate in the given order, and its
 * admitted items supply the count and bytes that the confirmation policy weighs.
 */
#include "kit/trash-changes/DeletePlanner.h"

#include <gtest/gtest.h>

#include "kit/trash-changes/ConfirmationPolicy.h"

namespace corvanta {
namespace {

const std::vector<std::string> roots = {"/Users/u/.Trash", "/Volumes/Disk/.Trashes/501"};

// Without a path the candidate keeps "listed" as its shown path and has no resolved one. The path
// is read before it is moved from, so these two lines can't change places.
DeleteCandidate candidate(std::optional<std::string> path, std::optional<std::int64_t> size = 10) {
    DeleteCandidate c;
    c.path = path.value_or("listed");
    c.resolvedPath = std::move(path);
    c.sizeBytes = size;
    return c;
}

TEST(DeletePlanner, TheFirstMatchingRuleDecidesEachCandidate) {
    // Flags don't lead to a skip: the item is admitted, and the plan marks it as needing force and
    // as system-blocked.
    DeleteCandidate locked = candidate("/Users/u/.Trash/locked");
    locked.hasUserImmutableFlag = true;
    locked.hasSystemBlockingFlag = true;
    // The path with ".." begins with a root's text but leads out of it, so comparing prefixes
    // alone would wrongly admit it. Of the two equal paths the first is kept and the second is the
    // duplicate.
    const std::vector<DeleteCandidate> candidates = {
        candidate(std::nullopt),
        candidate("/Users/u/.Trash"),
        candidate("/Volumes/Disk/.Trashes/501"),
        candidate("/Users/u/Documents/a"),
        candidate("/Users/u/.Trash/../Documents"),
        candidate("/Users/u/.Trash/a"),
        candidate("/Users/u/.Trash/a"),
        candidate("/Volumes/Disk/.Trashes/501/b/c"),
        locked,
    };
    const DeletePlan plan = DeletePlanner::plan(candidates, roots, DeleteMode::deleteSelection);
    // The loop below indexes both lists, so a shorter plan has to stop the test here.
    ASSERT_EQ(plan.items.size(), candidates.size());
    const std::optional<SkipReason> expected[] = {SkipReason::unresolvable,  SkipReason::rootItself,
                                                  SkipReason::rootItself,    SkipReason::outsideTrash,
                                                  SkipReason::outsideTrash,  std::nullopt,
                                                  SkipReason::duplicateInPlan, std::nullopt,
                                                  std::nullopt};
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.items[i].candidate, candidates[i]);
        EXPECT_EQ(plan.items[i].skip, expected[i]);
        EXPECT_EQ(plan.items[i].admitted, !expected[i].has_value());
    }
    EXPECT_FALSE(plan.items[5].needsForce);
    EXPECT_TRUE(plan.items[8].needsForce);
    EXPECT_TRUE(plan.items[8].systemBlocked);
    // These are the first /a, the nested c and the locked item.
    EXPECT_EQ(plan.admitted().size(), 3u);
    EXPECT_EQ(plan.mode, DeleteMode::deleteSelection);
}

TEST(DeletePlanner, OnlyMeasuredPositiveSizesOnDiskAreCounted) {
    DeleteCandidate dataless = candidate("/Users/u/.Trash/cloud", 500);
    dataless.isDataless = true;
    const DeletePlan plan = DeletePlanner::plan({candidate("/Users/u/.Trash/a", 100), candidate("/Users/u/.Trash/b", 0),
                                                 candidate("/Users/u/.Trash/c", -7),
                                                 candidate("/Users/u/.Trash/d", std::nullopt), dataless,
                                                 candidate("/elsewhere", 1000)},
                                                roots, DeleteMode::deleteSelection);
    // Only a adds bytes: b is 0, c is negative, d has no size, cloud is dataless and so its 500
    // don't count, and /elsewhere is not admitted.
    EXPECT_EQ(plan.totalAdmittedBytes(), 100);
    EXPECT_EQ(plan.unmeasuredCount(), 2);
}

// Sends numbered, distinct paths through the real planner, so none is dropped as a duplicate. The
// blocker counts 1, 2, 3 differ from one another so that a mix-up would show.
ConfirmationRequest confirmationFor(int count, std::int64_t eachSize, DeleteMode mode = DeleteMode::deleteSelection) {
    std::vector<DeleteCandidate> candidates;
    for (int i = 0; i < count; ++i) candidates.push_back(candidate("/Users/u/.Trash/item " + std::to_string(i), eachSize));
    return ConfirmationPolicy::request(DeletePlanner::plan(candidates, roots, mode), {1, 2, 3},
                                       ConfirmationScope::trashManagerSelection);
}

TEST(ConfirmationPolicy, LargeSelectionsNeedTheTypedPhrase) {
    // A count of 101 is enough even with 0 bytes, and so is one item a single byte above
    // 1,000,000,000. An empty plan asks for nothing.
    const struct {
        int count;
        std::int64_t eachSize;
        bool phrase;
    } cases[] = {
        {100, 10'000'000, false},  // 100 items, exactly 1,000,000,000 bytes
        {101, 0, true},
        {1, 1'000'000'001, true},
        {0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " x " << c.eachSize);
        const auto request = confirmationFor(c.count, c.eachSize);
        EXPECT_EQ(request.admittedCount, c.count);
        EXPECT_EQ(request.requiresTypedPhrase, c.phrase);
        EXPECT_EQ(request.phrase, c.phrase ? std::optional<std::string>("Delete Permanently") : std::nullopt);
    }
    // The same 101 items that need the phrase in a selection don't need it when the mode is
    // forceEmpty. The mode and blocker counts are passed through unchanged.
    const auto request = confirmationFor(101, 0, DeleteMode::forceEmpty);
    EXPECT_FALSE(request.requiresTypedPhrase);
    EXPECT_EQ(request.mode, DeleteMode::forceEmpty);
    EXPECT_EQ(request.blockers, (BlockerSummary{1, 2, 3}));
}

}  // namespace
}  // namespace corvanta
