/*
 * Checks the wording and enabled rules of the bulk uninstall pane by calling the BulkText
 * functions directly, with no widgets or model. Two helpers build the input: an installed
 * application and a queue in a chosen state. The tests then follow the order of a pass, from
 * picking candidates and ticking them, through the review and end buttons, to the removed count
 * and the choice of analysis to show. Expected strings are written out in full, so a wording
 * change in BulkText must be repeated here.
 */
#include "app/views/bulk/BulkText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The URL is derived from the name, so two applications built with the same name share one URL and
// count as one entry in a set.
InstalledApplication application(const std::string& name, bool isSystem = false) {
    return {.url = FileURL::directory("/Applications/" + name + ".app"), .name = name,
            .bundleIdentifier = std::nullopt, .version = std::nullopt, .isSystemApplication = isSystem};
}

// Builds a queue of the folders /A0, /A1 and so on, with the first `confirmed` of them already
// confirmed. That number must not exceed `size`, because the second loop indexes into the list the
// first one filled.
BulkQueue queue(int size, int index, int confirmed = 0) {
    BulkQueue made;
    for (int each = 0; each < size; ++each) made.appIDs.push_back(FileURL::directory("/A" + std::to_string(each)));
    made.index = index;
    for (int each = 0; each < confirmed; ++each) made.confirmedAppIDs.insert(made.appIDs[std::size_t(each)]);
    return made;
}

TEST(BulkText, SystemApplicationsAreNeverCandidatesAndSelectAllKeepsEarlierTicks) {
    const auto candidates = BulkText::candidates({application("Alpha"), application("Finder", true), application("Zed")});
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].name, "Alpha");
    EXPECT_EQ(candidates[1].name, "Zed");
    // With Finder as the sole application the candidate list has size 0, which leaves nothing to
    // select.
    EXPECT_FALSE(BulkText::selectAllEnabled(BulkText::candidates({application("Finder", true)}).size()));

    // A tick that is no longer a candidate stays; selecting all twice changes nothing.
    const std::set<FileURL> earlier{candidates[1].url, FileURL::directory("/Applications/Gone.app")};
    // Ticks are merged, not replaced: Zed and Gone go in, and Alpha, Zed and Gone come out.
    const auto once = BulkText::selectingAll(earlier, candidates);
    EXPECT_EQ(once, (std::set<FileURL>{candidates[0].url, candidates[1].url, FileURL::directory("/Applications/Gone.app")}));
    EXPECT_EQ(BulkText::selectingAll(once, candidates), once);
}

TEST(BulkText, TheReviewButtonFollowsTheTickedCount) {
    struct Case {
        std::size_t ticked;
        bool isWorking;
        const char* title;
        bool enabled;
        const char* help;
        bool clearEnabled;
    };
    const char* ready = "Review the ticked apps one at a time; each is removed only after you confirm it.";
    const char* none = "Tick at least one app to review.";
    // The singular title belongs to a count of exactly 1; 0 takes the plural. In the last row work
    // is in progress, which blocks reviewing but changes neither the help nor the Clear button,
    // since both depend on the count alone.
    for (const Case& each : {Case{0, false, "Review 0 Apps", false, none, false},
                             Case{1, false, "Review 1 App", true, ready, true},
                             Case{2, false, "Review 2 Apps", true, ready, true},
                             Case{2, true, "Review 2 Apps", false, ready, true}}) {
        SCOPED_TRACE(each.title);
        EXPECT_EQ(BulkText::reviewTitle(each.ticked), each.title);
        EXPECT_EQ(BulkText::reviewEnabled(each.ticked, each.isWorking), each.enabled);
        EXPECT_EQ(BulkText::reviewHelp(each.ticked), each.help);
        EXPECT_EQ(BulkText::clearEnabled(each.ticked), each.clearEnabled);
    }
    EXPECT_EQ(BulkText::countText(0), "0 selected");
}

TEST(BulkText, TheEndButtonFinishesOnlyOnTheLastApplication) {
    const char* finishHelp = "End the bulk pass. Any app not yet confirmed stays installed.";
    const char* cancelHelp =
        "Stop the bulk pass now. The current and remaining apps stay installed; already-removed apps are unaffected.";
    struct Case {
        std::optional<BulkQueue> queue;
        const char* title;
        const char* help;
    };
    // Index 1 of 3 still has an app after it, while index 2 of 3 is the last. An empty queue has
    // no last app, so it must read as Cancel Bulk; a test such as index >= size - 1 would give
    // Finish there.
    for (const Case& each : {Case{queue(1, 0), "Finish", finishHelp}, Case{queue(3, 1), "Cancel Bulk", cancelHelp},
                             Case{queue(3, 2), "Finish", finishHelp}, Case{std::nullopt, "Cancel Bulk", cancelHelp},
                             Case{queue(0, 0), "Cancel Bulk", cancelHelp}}) {
        SCOPED_TRACE(each.title);
        EXPECT_EQ(BulkText::endTitle(each.queue), each.title);
        EXPECT_EQ(BulkText::endHelp(each.queue), each.help);
    }
}

TEST(BulkText, TheRemovedChipAppearsWithTheFirstConfirmedApplication) {
    EXPECT_EQ(BulkText::removedChip(std::nullopt), std::nullopt);
    // The chip counts confirmed apps, not the position: index 1 with nothing confirmed means the
    // first app was skipped.
    EXPECT_EQ(BulkText::removedChip(queue(3, 1)), std::nullopt);
    EXPECT_EQ(BulkText::removedChip(queue(3, 1, 1)), "1 removed");
    EXPECT_EQ(BulkText::removedChip(queue(3, 2, 2)), "2 removed");
}

TEST(BulkText, OnlyTheAnalysisOfTheApplicationUnderReviewIsListed) {
    const auto editor = application("Editor");
    AnalysisSnapshot snapshot;
    snapshot.appURL = application("Other").url;
    EXPECT_FALSE(BulkText::showsFindings(snapshot, editor));
    EXPECT_FALSE(BulkText::showsFindings(std::nullopt, editor));
    snapshot.appURL = editor.url;
    // The URLs match nothing when no application is under review, even though a snapshot is
    // present.
    EXPECT_FALSE(BulkText::showsFindings(snapshot, std::nullopt));
    EXPECT_TRUE(BulkText::showsFindings(snapshot, editor));
}

}  // namespace
}  // namespace corvanta
