/*
 * Checks the sentences shown after a put-back, from outcomes built by hand, so nothing touches the
 * disk. A single outcome gets a sentence with the item's name and reason, while several are
 * reduced to counts of restored, failed and renamed items. Whether an item was renamed is judged
 * by comparing the end of its destination with the original name stored in the outcome, not with
 * its name in the Trash. A last check looks for restored applications among the outcomes.
 */
#include "kit/trash-changes/BulkRestoreSummary.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using R = RestoreOutcome;

TEST(BulkRestoreSummary, OneSentencePerOutcome) {
    // Different outcomes may share a sentence: sourceNotInTrash and sourceGone read the same to
    // the user, as do a parent that is not a folder and one that is a symlink. The third argument
    // of restored is the original name; where it differs from the last part of the destination,
    // the sentence gives the new name and the reason.
    const struct {
        RestoreOutcome outcome;
        std::string sentence;
    } cases[] = {
        {R::restored("/Users/u/Documents/notes.txt", RestoreStrategy::rename, "notes.txt"),
         "Put 'notes.txt' back to /Users/u/Documents."},
        {R::restored("/Users/u/Documents/notes (restored).txt", RestoreStrategy::copyVerifyRemove, "notes.txt"),
         "Put 'notes.txt' back to /Users/u/Documents as 'notes (restored).txt', because an item with that name was "
         "already there."},
        {R::sourceRemoveFailed("/Users/u/Documents/notes.txt", "notes.txt"),
         "Put 'notes.txt' back to /Users/u/Documents, but a copy still remains in the Trash."},
        {R::copyFailed("copy"), "Couldn't copy 'notes.txt' to its original location. Nothing was removed."},
        {R::failed("system-owned"), "Couldn't put back 'notes.txt': system-owned."},
        {R::rejected(RestoreRejection::sourceNotInTrash), "'notes.txt' is no longer in the Trash."},
        {R::sourceGone(), "'notes.txt' is no longer in the Trash."},
        {R::rejected(RestoreRejection::destinationUntrusted),
         "Can't put back 'notes.txt': its original location is not a safe destination."},
        {R::rejected(RestoreRejection::restoreIntoTrash),
         "Can't put back 'notes.txt': its original location is inside the Trash."},
        {R::rejected(RestoreRejection::destParentMissing),
         "Can't put back 'notes.txt': its original folder no longer exists."},
        {R::rejected(RestoreRejection::destParentNotDir), "Can't put back 'notes.txt': its original folder is invalid."},
        {R::rejected(RestoreRejection::destParentSymlink), "Can't put back 'notes.txt': its original folder is invalid."},
        {R::rejected(RestoreRejection::destNotWritable),
         "Can't put back 'notes.txt': its original folder is not writable."},
        {R::rejected(RestoreRejection::noFreeName),
         "Can't put back 'notes.txt': too many name collisions at the destination."},
        {R::destTaken(), "Can't put back 'notes.txt': a file with that name was just created at the destination."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BulkRestoreSummary::single(c.outcome, "notes.txt"), c.sentence);
        // A list of one item must read exactly like the single sentence, not like "Put back 1
        // item".
        EXPECT_EQ(BulkRestoreSummary::message({{"notes.txt", c.outcome}}), c.sentence);
    }
}

TEST(BulkRestoreSummary, AnItemBackUnderItsOwnNameWasNotRenamedWhateverItsTrashName) {
    // The destination ends in notes.txt, which equals the original name, so no rename is
    // mentioned. The sentence still uses "notes 2.txt", the name the user saw in the Trash.
    const auto outcome = R::restored("/Users/u/Documents/notes.txt", RestoreStrategy::rename, "notes.txt");
    EXPECT_EQ(BulkRestoreSummary::single(outcome, "notes 2.txt"), "Put 'notes 2.txt' back to /Users/u/Documents.");
}

TEST(BulkRestoreSummary, CountsRestoredFailedAndRenamedItems) {
    const auto back = R::restored("/Users/u/a.txt", RestoreStrategy::rename, "a.txt");
    const auto renamed = R::restored("/Users/u/b (restored).txt", RestoreStrategy::rename, "b.txt");
    // The item reached its destination although the copy in the Trash stayed, so it counts as
    // restored, and as renamed because "c (restored 2).txt" differs from "c.txt".
    const auto renamedCopy = R::sourceRemoveFailed("/Users/u/c (restored 2).txt", "c.txt");
    // The Trash had named it "d 2.txt"; it came back under its own name.
    const auto trashRenamed = R::restored("/Users/u/d.txt", RestoreStrategy::rename, "d.txt");
    const auto refused = R::rejected(RestoreRejection::destParentMissing);
    // In the second case a.txt and b.txt are restored, x is the one failure and b.txt the one
    // rename. In the third, b.txt and c.txt are both renamed, which switches the last sentence to
    // the plural. Parts with a count of zero are left out, except that an empty list still says
    // "Put back 0 items."
    const struct {
        std::vector<NamedRestoreOutcome> outcomes;
        std::string message;
    } cases[] = {
        {{}, "Put back 0 items."},
        {{{"a.txt", back}, {"b.txt", renamed}, {"x", refused}},
         "Put back 2 items, 1 could not be restored and remain in the Trash. 1 was renamed because an item with the "
         "same name was already there."},
        {{{"a.txt", back}, {"b.txt", renamed}, {"c.txt", renamedCopy}},
         "Put back 3 items. 2 were renamed because items with the same names were already there."},
        {{{"a.txt", back}, {"d 2.txt", trashRenamed}}, "Put back 2 items."},
        {{{"a.txt", back}, {"x", refused}, {"y", R::sourceGone()}},
         "Put back 1 item, 2 could not be restored and remain in the Trash."},
        {{{"x", refused}, {"y", R::destTaken()}}, "Couldn't put back 2 items. They remain in the Trash."},
    };
    // When nothing was restored the message changes form, from counting what came back to
    // "Couldn't put back 2 items."
    for (const auto& c : cases) EXPECT_EQ(BulkRestoreSummary::message(c.outcomes), c.message);
}

TEST(BulkRestoreSummary, NoticesARestoredApplication) {
    // The ending is matched without regard to case, and a failed item earlier in the list doesn't
    // end the search. A copy left in the Trash doesn't matter either, because the application is
    // back in place.
    EXPECT_TRUE(BulkRestoreSummary::restoredAnApplication(
        {{"x", R::rejected(RestoreRejection::noFreeName)}, {"Tool.APP", R::sourceRemoveFailed("/Applications/Tool.APP", "Tool.APP")}}));
    // The name alone is not enough: a failed copy put no application back.
    EXPECT_FALSE(BulkRestoreSummary::restoredAnApplication({{"Tool.app", R::copyFailed("copy")}}));
    EXPECT_FALSE(BulkRestoreSummary::restoredAnApplication(
        {{"notes.txt", R::restored("/Users/u/notes.txt", RestoreStrategy::rename, "notes.txt")}}));
}

}  // namespace
}  // namespace corvanta
