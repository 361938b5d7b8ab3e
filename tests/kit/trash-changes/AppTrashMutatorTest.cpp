/*
 * Runs the preview, deletion and put-back of Trash rows against real folders: a temporary home
 * with its Trash and a temporary volume with its own. Rows are descriptions built in memory, so a
 * test writes a file just where the outcome depends on one. The roots list says which folders
 * count as Trash and which is the home Trash. Root-owned rows of the home Trash go by name to a
 * function the caller passes in; lambdas here record those calls and give prepared answers.
 * Outcomes are compared in the order of the rows, whatever route a row took.
 */
#include "kit/trash-changes/AppTrashMutator.h"

#include <gtest/gtest.h>

#include "platform/foundation/FileFlags.h"
#include "testing/DSStoreWriter.h"
#include "testing/FileFlagsFixtures.h"
#include "testing/TemporaryFolder.h"
#include "tests/kit/trash-changes/OutcomePrinting.h"
#include "tests/kit/removal/RemovalTestSupport.h"

namespace corvanta {
namespace {

using namespace testsupport;
using Answers = std::map<std::string, AppTrashMutator::RootDeleteOutcome>;

// Gives the tests one home Trash and one volume Trash, plus a folder outside both (Documents) and
// a put-back target on the volume (Stuff).
class AppTrashMutatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Expected paths are built from the resolved base, so they still match paths that went
        // through realpath when the temporary folder is reached by a symlink.
        base = realPathOf(folder.path());
        home = base + "/home";
        trash = home + "/.Trash";
        documents = home + "/Documents";
        volume = base + "/Volume";
        volumeTrash = volume + "/.Trashes/501";
        for (const auto& path : {trash, documents, volumeTrash, volume + "/Stuff"}) makeFolder(path);
        // The second field is the top of the drive, against which the origins in that Trash's
        // .DS_Store are resolved; the flag marks the home Trash.
        roots = {{trash, "/", true}, {volumeTrash, volume, false}};
    }
    // An immutable file left by a failed test would resist removal, so flags are cleared here,
    // before the folder member is destroyed.
    void TearDown() override { clearFlagsBelow(base); }

    // Describes an item without creating it on disk. A size of nullopt stands for an item that was
    // not measured, which differs from a measured size of 0.
    static LeftoverRow row(const std::string& folder, const std::string& name, std::optional<std::int64_t> size = 100,
                           bool rootOwned = false) {
        LeftoverRow row;
        row.path = folder + "/" + name;
        row.name = name;
        row.sizeBytes = size;
        row.isRootOwned = rootOwned;
        return row;
    }

    TemporaryFolder folder;
    std::string base, home, trash, documents, volume, volumeTrash;
    std::vector<TrashLocator::Root> roots;
};

TEST_F(AppTrashMutatorTest, ThePreviewAsksForThePhraseOnlyAboveItsThresholds) {
    // The numbered names keep the rows distinct; equal paths would be merged and the count would
    // stay at 1.
    const auto preview = [&](int count, std::int64_t size) {
        std::vector<LeftoverRow> rows;
        for (int i = 0; i < count; ++i) rows.push_back(row(trash, "item " + std::to_string(i), size));
        return AppTrashMutator::deleteConfirmation(rows, roots);
    };
    // Both limits are inclusive: 100 items of 10,000,000 bytes make exactly 1,000,000,000 and need
    // no phrase. The next two cases each cross one limit while staying far below the other, so
    // either one is enough.
    EXPECT_EQ(preview(100, 10'000'000), (AppTrashMutator::DeletePreview{100, 1'000'000'000, false, ""}));
    EXPECT_EQ(preview(101, 1), (AppTrashMutator::DeletePreview{101, 101, true, "Delete Permanently"}));
    EXPECT_EQ(preview(1, 1'000'000'001), (AppTrashMutator::DeletePreview{1, 1'000'000'001, true, "Delete Permanently"}));

    std::vector<LeftoverRow> rows;
    for (int i = 0; i < 100; ++i) rows.push_back(row(trash, "item " + std::to_string(i), 1));
    rows.push_back(rows.front());                               // listed twice: counted once
    rows.push_back(row(volumeTrash, "unmeasured", std::nullopt));  // counted, no bytes
    rows.push_back(row(volumeTrash, "empty", 0));
    rows.push_back(row(volumeTrash, "negative", -4));
    rows.push_back(row(documents, "outside"));
    rows.push_back(row(home, ".Trash"));
    // 103 is the 100 one-byte rows plus unmeasured, empty and negative. The repeated row, the one
    // in Documents and the Trash folder itself are left out. The 100 bytes come from the first 100
    // rows; a missing or negative size adds nothing rather than lowering the sum.
    EXPECT_EQ(AppTrashMutator::deleteConfirmation(rows, roots), (AppTrashMutator::DeletePreview{103, 100, true,
                                                                                               "Delete Permanently"}));
    // Cutting back to the first 100 rows and repeating one gives 101 entries but 100 distinct
    // items. The limit is applied after duplicates are merged, so no phrase is asked for.
    rows.resize(100);
    rows.push_back(rows.front());
    EXPECT_FALSE(AppTrashMutator::deleteConfirmation(rows, roots).requiresTypedPhrase);
}

TEST_F(AppTrashMutatorTest, RowsGoToTheFilesTheCallersFunctionOrAreRefused) {
    writeFile(trash + "/plain.txt", "x");
    writeFile(trash + "/locked.txt", "x");
    // Stops the test if the flag can't be set, since an unlocked file would simply be deleted and
    // the later checks would mislead.
    ASSERT_TRUE(setFlagsAtPath(trash + "/locked.txt", FileFlags::UF_IMMUTABLE));
    // Only the first two rows have files behind them. The root-owned rows of the home Trash are
    // settled by the answers below, without a look at the disk deciding otherwise.
    const std::vector<LeftoverRow> rows = {
        row(trash, "plain.txt", 4096),
        row(trash, "locked.txt"),
        row(trash, "System Tool.app", 5000, true),
        row(trash, "refused", 1, true),
        row(trash, "explained", 1, true),
        row(trash, "unanswered", 1, true),
        row(volumeTrash, "driver.kext", 1, true),
        row(documents, "precious.txt"),
    };
    std::vector<std::vector<std::string>> calls;
    // Covers the possible answers: success, refusal without a reason, refusal with one, and no
    // entry at all for "unanswered".
    const auto privileged = [&](const std::vector<std::string>& names) {
        calls.push_back(names);
        return Answers{{"System Tool.app", {true, std::nullopt}},
                       {"refused", {false, std::nullopt}},
                       {"explained", {false, "The helper is not installed."}}};
    };
    // The false leaves user-locked items alone. The last argument is the Trash the privileged
    // function acts in; it equals the home Trash here, so names may be handed over.
    const DeleteReport report = AppTrashMutator::deleteItems(rows, false, privileged, roots, trash);

    // The four names arrive in a single call, in row order. driver.kext is not among them: a bare
    // name would be looked up in the home Trash, not on the volume.
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"System Tool.app", "refused", "explained", "unanswered"}}));
    // A success reports the size from the row, a failure reports 0 bytes. A refusal without a
    // reason gets the general sentence, while a name missing from the answers counts as blocked,
    // not failed.
    const std::vector<ItemOutcome> expected = {
        ItemOutcome::deleted(trash + "/plain.txt", 4096),
        ItemOutcome::blocked(trash + "/locked.txt", BlockerKind::userLocked()),
        ItemOutcome::deleted(trash + "/System Tool.app", 5000),
        ItemOutcome::failed(trash + "/refused", 0, "The item could not be removed."),
        ItemOutcome::failed(trash + "/explained", 0, "The helper is not installed."),
        ItemOutcome::blocked(trash + "/unanswered", BlockerKind::systemImmutable()),
        ItemOutcome::failed(volumeTrash + "/driver.kext", 0, "System-owned items on another drive can't be removed here."),
        ItemOutcome::skippedUnsafe(documents + "/precious.txt", SkipReason::notInTrashAfterRealpath),
    };
    EXPECT_EQ(report, (DeleteReport{DeleteMode::deleteSelection, false, expected, true}));
    EXPECT_EQ(report.userLockedPaths(), std::vector<std::string>{trash + "/locked.txt"});
    // Two rows were blocked, locked.txt by its user flag and "unanswered" as system-owned. Failed
    // and skipped rows don't enter the breakdown.
    EXPECT_EQ(report.blockerBreakdown(), (BlockerBreakdown{1, 0, 1, 0, 0}));

    // The first pass left locked.txt in place, so the same row can be tried again with force,
    // which gets past the user flag. No privileged function is needed because the row is not
    // root-owned.
    const DeleteReport retry = AppTrashMutator::deleteItems({row(trash, "locked.txt")}, true, nullptr, roots);
    EXPECT_EQ(retry.outcomes, std::vector<ItemOutcome>{ItemOutcome::deleted(trash + "/locked.txt", 100)});
    EXPECT_TRUE(retry.fullySucceeded());
    EXPECT_FALSE(exists(trash + "/locked.txt"));
}

TEST_F(AppTrashMutatorTest, WithoutAPrivilegedFunctionRootOwnedHomeRowsAreBlocked) {
    // Force is on and the helper's Trash matches, yet the row stays blocked: force lifts a user
    // lock but doesn't replace the privileged function.
    const auto report = AppTrashMutator::deleteItems({row(trash, "System Tool.app", 1, true)}, true, nullptr, roots, trash);
    EXPECT_EQ(report.outcomes,
              std::vector<ItemOutcome>{ItemOutcome::blocked(trash + "/System Tool.app", BlockerKind::systemImmutable())});
    EXPECT_FALSE(report.fullySucceeded());
}

TEST_F(AppTrashMutatorTest, OnlyRootOwnedRowsOfTheHomeTrashNeedThePrivilegedStep) {
    const auto homeRow = row(trash, "a", 1, true);
    const auto volumeRow = row(volumeTrash, "b", 1, true);
    EXPECT_TRUE(AppTrashMutator::isInHomeTrash(homeRow, roots));
    EXPECT_FALSE(AppTrashMutator::isInHomeTrash(volumeRow, roots));
    EXPECT_FALSE(AppTrashMutator::isInHomeTrash(row(documents, "c"), roots));
    // One matching row is enough, wherever it stands in the list. In the next check the volume row
    // is root-owned and "d" is in the home Trash, but neither is both.
    EXPECT_TRUE(AppTrashMutator::needsPrivilegedStep({volumeRow, homeRow}, roots, trash));
    EXPECT_FALSE(AppTrashMutator::needsPrivilegedStep({volumeRow, row(trash, "d")}, roots, trash));
    // With no roots there is no home Trash to match, so the same row that needed the step above no
    // longer does.
    EXPECT_FALSE(AppTrashMutator::needsPrivilegedStep({homeRow}, {}, trash));
}

TEST_F(AppTrashMutatorTest, NoNameGoesToAHelperThatActsInAnotherTrash) {
    // The helper finds the home folder in the user database; this home Trash is not the one it would use.
    const std::string elsewhere = base + "/recorded/.Trash";
    // The ordinary row shows that a mismatch holds back just the root-owned one and doesn't stop
    // the rest of the deletion.
    const auto rows = std::vector<LeftoverRow>{row(trash, "System Tool.app", 1, true), row(trash, "mine.txt")};
    writeFile(trash + "/mine.txt", "x");
    std::vector<std::vector<std::string>> calls;
    const auto privileged = [&](const std::vector<std::string>& names) {
        calls.push_back(names);
        return Answers{{"System Tool.app", {true, std::nullopt}}};
    };
    // Writes to the same list as the deletion function, so one check at the end covers both
    // routes. It would give back whatever it is asked for, so a call would change the outcome.
    const auto reclaim = [&](const std::vector<std::string>& names) {
        calls.push_back(names);
        return std::set<std::string>(names.begin(), names.end());
    };
    // A different path and no path at all are treated alike: names are handed over on a confirmed
    // match, not on the absence of a conflict.
    for (const std::optional<std::string>& helperTrash : {std::optional<std::string>(elsewhere),
                                                           std::optional<std::string>()}) {
        // Still the home Trash, on this drive: kept as system-owned, as without the helper.
        EXPECT_FALSE(AppTrashMutator::needsPrivilegedStep(rows, roots, helperTrash));
        EXPECT_EQ(AppTrashMutator::putBack({rows[0]}, {}, reclaim, roots, helperTrash).front().second,
                  RestoreOutcome::failed("system-owned"));
        EXPECT_EQ(AppTrashMutator::deleteItems(rows, false, privileged, roots, helperTrash).outcomes,
                  (std::vector<ItemOutcome>{
                      ItemOutcome::blocked(trash + "/System Tool.app", BlockerKind::systemImmutable()),
                      ItemOutcome::deleted(trash + "/mine.txt", 100)}));
        // The deletion above removed the file, so the second round needs a new one.
        writeFile(trash + "/mine.txt", "x");
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(AppTrashMutatorTest, TheUsersTrashFoldersAreFoundWhenNoneAreGiven) {
    // With the roots argument left out, the Trash folders are looked up, and HOME must point at
    // the temporary home for the rows to match.
    const ScopedEnvironment environment("HOME", home);
    EXPECT_TRUE(AppTrashMutator::isInHomeTrash(row(trash, "a")));
    EXPECT_FALSE(AppTrashMutator::isInHomeTrash(row(documents, "a")));
}

TEST_F(AppTrashMutatorTest, PutBackFollowsTheTrashRecordsAndTheHistory) {
    // A .DS_Store record holds the origin relative to the top of the drive, hence without the
    // leading slash.
    const std::string relativeDocuments = documents.substr(1);
    std::vector<DSStoreWriter::Record> records = DSStoreWriter::putBack("notes.txt", relativeDocuments, "notes.txt");
    writeFile(trash + "/.DS_Store", DSStoreWriter::write(records));
    writeFile(trash + "/notes.txt", "trashed notes");
    writeFile(trash + "/report.pdf", "%PDF");
    writeFile(trash + "/orphan.txt", "?");
    // Occupies the original name and the first two alternatives, so notes.txt has to come back as
    // "notes (restored 3).txt".
    for (const char* taken : {"notes.txt", "notes (restored).txt", "notes (restored 2).txt"})
        writeFile(documents + "/" + taken, "kept");
    const Date trashedAt = Date() + std::chrono::seconds(1'700'000'000);
    auto report = row(trash, "report.pdf");
    // report.pdf has no .DS_Store record and depends on the history. Its date, 600 seconds after
    // the history entry, is close enough to be accepted as the same trashing.
    report.dateTrashed = trashedAt + std::chrono::seconds(600);
    // orphan.txt has a history entry too, but its row gets no dateTrashed to compare with. The
    // entry is not used, and the item is rejected although Documents exists.
    const HistoryOriginMap history = {{"report.pdf", {documents + "/report.pdf", trashedAt}},
                                      {"orphan.txt", {documents + "/orphan.txt", trashedAt}}};

    const auto outcomes = AppTrashMutator::putBack({row(trash, "notes.txt"), report, row(trash, "orphan.txt")}, history,
                                                   nullptr, roots);
    const std::vector<NamedRestoreOutcome> expected = {
        {"notes.txt", RestoreOutcome::restored(documents + "/notes (restored 3).txt", RestoreStrategy::rename, "notes.txt")},
        {"report.pdf", RestoreOutcome::restored(documents + "/report.pdf", RestoreStrategy::rename, "report.pdf")},
        {"orphan.txt", RestoreOutcome::rejected(RestoreRejection::destParentMissing)},
    };
    EXPECT_EQ(outcomes, expected);
    // The moved item has its own content, and the file that held the original name was not
    // overwritten.
    EXPECT_EQ(readText(documents + "/notes (restored 3).txt"), "trashed notes");
    EXPECT_EQ(readText(documents + "/notes.txt"), "kept");
    EXPECT_EQ(BulkRestoreSummary::message(outcomes),
              "Put back 2 items, 1 could not be restored and remain in the Trash. 1 was renamed because an item with "
              "the same name was already there.");
}

TEST_F(AppTrashMutatorTest, PutBackFromAVolumeTrashUsesItsOwnRecordsOnly) {
    // "Stuff" is relative to the volume, so doc.txt returns to the Stuff folder there, not to one
    // below "/".
    writeFile(volumeTrash + "/.DS_Store", DSStoreWriter::write(DSStoreWriter::putBack("doc.txt", "Stuff", "doc.txt")));
    writeFile(volumeTrash + "/doc.txt", "d");
    writeFile(volumeTrash + "/other.txt", "o");
    const HistoryOriginMap history = {{"other.txt", {documents + "/other.txt", Date()}}};
    auto other = row(volumeTrash, "other.txt");
    // Dates match and the target folder exists, so the rejection below comes from the history not
    // being applied to a volume's Trash.
    other.dateTrashed = Date();
    const auto outcomes = AppTrashMutator::putBack({row(volumeTrash, "doc.txt"), other}, history, nullptr, roots);
    const std::vector<NamedRestoreOutcome> expected = {
        {"doc.txt", RestoreOutcome::restored(volume + "/Stuff/doc.txt", RestoreStrategy::rename, "doc.txt")},
        {"other.txt", RestoreOutcome::rejected(RestoreRejection::destParentMissing)},
    };
    EXPECT_EQ(outcomes, expected);
}

TEST_F(AppTrashMutatorTest, RootOwnedRowsGoBackOnlyAfterTheHelperReclaimedThem) {
    writeFile(trash + "/.DS_Store",
              DSStoreWriter::write(DSStoreWriter::putBack("Tool.app", documents.substr(1), "Tool.app")));
    makeFolder(trash + "/Tool.app");
    std::vector<std::vector<std::string>> calls;
    // The returned set names what the helper handed over. Kept.app is asked for but left out, so
    // it must be reported as system-owned.
    const auto reclaim = [&](const std::vector<std::string>& names) {
        calls.push_back(names);
        return std::set<std::string>{"Tool.app"};
    };
    const auto outcomes = AppTrashMutator::putBack(
        {row(trash, "Tool.app", 1, true), row(trash, "Kept.app", 1, true), row(volumeTrash, "Driver.kext", 1, true),
         row(documents, "elsewhere.txt")},
        {}, reclaim, roots, trash);
    // Driver.kext is on the volume and elsewhere.txt is not in a Trash, so neither name is offered
    // to the helper.
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"Tool.app", "Kept.app"}}));
    const std::vector<NamedRestoreOutcome> expected = {
        {"Tool.app", RestoreOutcome::restored(documents + "/Tool.app", RestoreStrategy::rename, "Tool.app")},
        {"Kept.app", RestoreOutcome::failed("system-owned")},
        {"Driver.kext", RestoreOutcome::failed("it is system-owned and on another drive")},
        {"elsewhere.txt", RestoreOutcome::rejected(RestoreRejection::sourceNotInTrash)},
    };
    EXPECT_EQ(outcomes, expected);
    EXPECT_TRUE(BulkRestoreSummary::restoredAnApplication(outcomes));
    EXPECT_EQ(BulkRestoreSummary::single(outcomes[1].second, "Kept.app"), "Couldn't put back 'Kept.app': system-owned.");

    const auto unreclaimed = AppTrashMutator::putBack({row(trash, "Kept.app", 1, true)}, {}, nullptr, roots, trash);
    EXPECT_EQ(unreclaimed.front().second, RestoreOutcome::failed("system-owned"));
}

TEST_F(AppTrashMutatorTest, EachRowThatCannotGoBackSaysWhy) {
    writeFile(trash + "/.DS_Store",
              DSStoreWriter::write(DSStoreWriter::putBack("Tool.app", documents.substr(1), "Tool.app")));
    const auto giveBack = [](const std::vector<std::string>& names) {
        return std::set<std::string>(names.begin(), names.end());
    };
    // An empty set is a helper that ran and gave nothing back, as opposed to the null function,
    // which is no helper at all.
    const auto keep = [](const std::vector<std::string>&) { return std::set<std::string>{}; };
    const std::string elsewhere = base + "/recorded/.Trash";
    // Kept.app has no recorded origin. Had it been taken as reclaimed, it would end like
    // unknown.txt with destParentMissing, so "system-owned" shows that ownership is settled first.
    const struct {
        const char* situation;
        LeftoverRow row;
        AppTrashMutator::Reclaim reclaim;
        std::optional<std::string> helperTrash;
        RestoreOutcome expected;
    } cases[] = {
        {"root's, given back by the helper", row(trash, "Tool.app", 1, true), giveBack, trash,
         RestoreOutcome::restored(documents + "/Tool.app", RestoreStrategy::rename, "Tool.app")},
        {"root's, kept by the helper", row(trash, "Kept.app", 1, true), keep, trash,
         RestoreOutcome::failed("system-owned")},
        {"root's, helper not set up", row(trash, "Kept.app", 1, true), nullptr, trash,
         RestoreOutcome::failed("system-owned")},
        {"root's, helper acts in another home", row(trash, "Kept.app", 1, true), giveBack, elsewhere,
         RestoreOutcome::failed("system-owned")},
        {"root's, no home for the helper", row(trash, "Kept.app", 1, true), giveBack, std::nullopt,
         RestoreOutcome::failed("system-owned")},
        {"root's, in a volume's Trash", row(volumeTrash, "Kept.app", 1, true), giveBack, trash,
         RestoreOutcome::failed("it is system-owned and on another drive")},
        {"outside every Trash", row(documents, "loose.txt"), nullptr, trash,
         RestoreOutcome::rejected(RestoreRejection::sourceNotInTrash)},
        {"no recorded origin", row(trash, "unknown.txt"), nullptr, trash,
         RestoreOutcome::rejected(RestoreRejection::destParentMissing)},
    };
    makeFolder(trash + "/Tool.app");
    // Each row gets its own call, so the result can't depend on neighbouring rows.
    for (const auto& c : cases)
        EXPECT_EQ(AppTrashMutator::putBack({c.row}, {}, c.reclaim, roots, c.helperTrash).front().second, c.expected)
            << c.situation;
}

TEST_F(AppTrashMutatorTest, WithoutATrashNothingIsPutBack) {
    // An empty list of roots, unlike an omitted one, means there is no Trash. Rows then fail with
    // that reason instead of being rejected as outside the Trash.
    const auto outcomes = AppTrashMutator::putBack({row(trash, "a"), row(trash, "b")}, {}, nullptr, {});
    const std::vector<NamedRestoreOutcome> expected = {{"a", RestoreOutcome::failed("Trash unavailable")},
                                                       {"b", RestoreOutcome::failed("Trash unavailable")}};
    EXPECT_EQ(outcomes, expected);
}

}  // namespace
}  // namespace corvanta
