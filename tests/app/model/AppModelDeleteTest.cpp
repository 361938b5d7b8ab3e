#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/FileFlags.h"
#include "testing/FileFlagsFixtures.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// Gives every test a model with two Trash roots, one in the home folder and one on a pretend
// volume that is really a folder beside it, so both kinds of location can be tested without
// mounting anything.
class AppModelDeleteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Symbolic links are resolved first so that the row paths and the roots begin with the
        // same text, even when the temporary folder is reached through a link.
        trash = *TrashLocator::resolvedRealPath(bench.trashFolder());
        volume = *TrashLocator::resolvedRealPath(bench.home.path()) + "/Volume";
        volumeTrash = volume + "/.Trashes/501";
        fs::create_directories(volumeTrash);
        ModelEnvironment environment = bench.environment();
        // The list is built here and captured by value, so `trash`, `volume` and `volumeTrash`
        // must have their final values by now. Later changes to those members would not reach the
        // model.
        environment.trashRoots = [roots = std::vector<TrashLocator::Root>{{trash, "/", true}, {volumeTrash, volume, false}}] {
            return roots;
        };
        model = std::make_unique<AppModel>(bench.dependencies(), environment);
        // Lets the start-up work finish, so that a test begins with an idle model and an empty
        // queue.
        bench.executor->runUntilIdle();
    }
    // A file with the immutable flag cannot be unlinked, and some tests end with one still in
    // place. The flags are cleared here, before the members are destroyed and the folders can be
    // removed.
    void TearDown() override { clearFlagsBelow(trash); }

    // A row of a Trash folder with its file of `size` bytes.
    static LeftoverRow row(const std::string& folder, const std::string& name, bool rootOwned = false,
                           std::int64_t size = 1000) {
        // `rootOwned` is set only on the row; the file itself belongs to the user running the
        // tests. The file has to exist for a real delete, and its length matches `sizeBytes` so
        // that freed totals can be predicted. Calling this again with the same name overwrites the
        // file.
        LeftoverRow made;
        made.path = folder + "/" + name;
        made.name = name;
        made.sizeBytes = size;
        made.isRootOwned = rootOwned;
        std::ofstream(made.path.str()) << std::string(static_cast<std::size_t>(size), 'x');
        return made;
    }

    void deleteRows(const std::vector<LeftoverRow>& rows) {
        model->requestDelete(rows);
        model->confirmDelete();
        bench.executor->runUntilIdle();
    }

    // Members are destroyed in reverse order, so the model goes before the bench whose executor
    // and fakes it uses. Keep `bench` first and `model` last.
    ModelTestBench bench;
    std::string trash, volume, volumeTrash;
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelDeleteTest, TheDialogNamesSystemOwnedItemsAtHomeAndOnOtherDrives) {
    const std::string intro = " items will be permanently removed from your Trash and cannot be recovered.";
    struct Case {
        std::vector<LeftoverRow> rows;
        std::string text;
    };
    // The second case adds up as follows: a and b are system-owned at home, giving "2 of them"; c
    // is system-owned on the volume, giving the sentence about another drive; d and e are ordinary
    // and add only to the total of 5. A single item gets its own wording, so the shared `intro` is
    // used just for the plural cases.
    const Case cases[] = {
        {{row(trash, "a", true)},
         "This item will be permanently removed from your Trash and cannot be recovered. 1 of them is system-owned; "
         "Corvanta can remove it without a password once its one-time helper is set up."},
        {{row(trash, "a", true), row(trash, "b", true), row(volumeTrash, "c", true), row(trash, "d"),
          row(volumeTrash, "e")},
         "5" + intro +
             " 2 of them are system-owned; Corvanta can remove them without a password once its one-time helper is "
             "set up. 1 system-owned item on another drive can't be removed here and will stay in that drive's "
             "Trash."},
        {{row(volumeTrash, "c", true), row(volumeTrash, "f", true)},
         "2" + intro +
             " 2 system-owned items on another drive can't be removed here and will stay in that drive's Trash."},
        {{row(trash, "d")}, "This item will be permanently removed from your Trash and cannot be recovered."},
    };
    for (const auto& [rows, text] : cases) {
        // The dialog is not dismissed between cases, so each request must fully replace the rows
        // and text of the one before.
        model->requestDelete(rows);
        EXPECT_TRUE(model->pendingDeleteConfirmation());
        EXPECT_EQ(model->deletePreview()->itemCount, static_cast<int>(rows.size()));
        EXPECT_EQ(model->deleteConfirmationMessage(), text);
    }
    // Some typed text is put in first, so that the check below proves dismissing clears it and
    // does not merely find it empty.
    AppModelTestAccess::set(model->deletePhraseInput, "Delete");
    model->dismissDeleteConfirmation();
    EXPECT_FALSE(model->pendingDeleteConfirmation());
    EXPECT_TRUE(model->rowsToDelete().empty());
    EXPECT_EQ(model->deletePreview(), std::nullopt);
    EXPECT_EQ(model->deletePhraseInput(), "");
}

TEST_F(AppModelDeleteTest, ConfirmingWithoutAPlanDoesNothing) {
    AppModelTestAccess::openDelete(*model, {row(trash, "a")});
    model->confirmDelete();
    // The dialog stays open with its row, nothing is queued and the file survives: confirming
    // returns before it changes any state.
    EXPECT_TRUE(model->pendingDeleteConfirmation());
    EXPECT_EQ(model->rowsToDelete().size(), 1u);
    EXPECT_EQ(bench.executor->waitingDetached(), 0u);
    EXPECT_TRUE(fs::exists(trash + "/a"));
}

// Locked items stay behind and are offered for Force Empty, which deletes exactly those.
TEST_F(AppModelDeleteTest, LockedItemsAreKeptForForceEmpty) {
    const auto plain = row(trash, "plain", false, 12'000);
    const auto first = row(trash, "locked one");
    const auto second = row(trash, "locked two");
    // The flag comes last because an immutable file can no longer be opened for writing, and `row`
    // has just written it.
    for (const auto& locked : {first, second}) ASSERT_TRUE(setFlagsAtPath(locked.path.str(), FileFlags::UF_IMMUTABLE));

    model->requestDelete({first, plain, second});
    model->confirmDelete();
    EXPECT_EQ(model->statusMessage(), "Deleting selected items…");
    EXPECT_TRUE(model->isWorking());
    bench.executor->runUntilIdle();

    ASSERT_TRUE(model->deleteResult());
    EXPECT_EQ(model->deleteResult()->requested, 3);
    // Sizes are decimal: the plain file's 12,000 bytes read as 12 KB. The two locked files count
    // as kept and add nothing to the freed total.
    EXPECT_EQ(model->deleteResult()->message(), "Deleted 1 item and freed 12 KB. Kept 2: 2 locked.");
    // Only the locked rows are left, in the order they were requested, although the plain one
    // stood between them.
    EXPECT_EQ(AppModelTestAccess::pendingForceEmptyRows(*model), (std::vector<LeftoverRow>{first, second}));
    EXPECT_EQ(model->leftovers().kind, LeftoversScanState::Kind::scanned) << "rescanned after the delete";

    model->requestForceEmpty();
    // Asking for Force Empty clears the first result but keeps the candidates, unlike dismissing
    // the result, which drops both.
    EXPECT_EQ(model->deleteResult(), std::nullopt);
    EXPECT_TRUE(model->pendingForceEmptyConfirmation());
    model->confirmForceEmpty();
    EXPECT_EQ(model->statusMessage(), "Force removing locked items…");
    bench.executor->runUntilIdle();

    EXPECT_FALSE(model->pendingForceEmptyConfirmation());
    EXPECT_TRUE(AppModelTestAccess::pendingForceEmptyRows(*model).empty());
    // The two locked files hold 1,000 bytes each, which makes 2 KB.
    EXPECT_EQ(model->deleteResult()->message(), "Deleted 2 items and freed 2 KB.");
    EXPECT_FALSE(fs::exists(first.path.str()));
    EXPECT_FALSE(fs::exists(second.path.str()));
}

TEST_F(AppModelDeleteTest, DismissingTheResultDropsTheForceEmptyCandidates) {
    const auto locked = row(trash, "locked");
    ASSERT_TRUE(setFlagsAtPath(locked.path.str(), FileFlags::UF_IMMUTABLE));
    deleteRows({locked});
    ASSERT_EQ(AppModelTestAccess::pendingForceEmptyRows(*model).size(), 1u);
    model->dismissDeleteResult();
    EXPECT_EQ(model->deleteResult(), std::nullopt);
    EXPECT_TRUE(AppModelTestAccess::pendingForceEmptyRows(*model).empty());
    // With no candidates left the request is ignored, so an empty confirmation never opens.
    model->requestForceEmpty();
    EXPECT_FALSE(model->pendingForceEmptyConfirmation());
}

// Root-owned home items go to the helper only when it answers version "4"; the step carries force.
TEST_F(AppModelDeleteTest, RootOwnedItemsNeedTheCurrentHelper) {
    struct Case {
        std::string version;
        std::optional<std::vector<CVMoveResult>> answer;
        std::size_t helperCalls;
        std::string message;
    };
    // A success counts the row's 1,000 bytes as freed, and a failure is reported as failed. When
    // the helper gives no answer, the item is reported as needing the helper, in the same words as
    // for version "3". That last case has a success prepared, so a call made by mistake would show
    // up in both the count and the message.
    const Case cases[] = {
        {"4", std::vector{CVMoveResult::success("sys", "sys")}, 1, "Deleted 1 item and freed 1 KB."},
        {"4", std::vector{CVMoveResult::failure("sys", "The item is in use.")}, 1, "Nothing was deleted - 1 failed."},
        {"4", std::nullopt, 1, "Nothing was deleted - 1 system-owned (need the password-free helper)."},
        {"3", std::vector{CVMoveResult::success("sys", "sys")}, 0,
         "Nothing was deleted - 1 system-owned (need the password-free helper)."},
    };
    // The helper is enabled in every case, so the version and the answer alone decide the outcome.
    bench.helperManager->currentStatus = LoginItemStatus::enabled;
    for (const auto& c : cases) {
        // The version is copied into the lambda, and the lambda is set before the environment and
        // model for this case are made.
        bench.passwordFree.helperVersion = [version = c.version]() -> Result<std::string, PrivilegedRemovalError> {
            return version;
        };
        ModelEnvironment environment = bench.environment();
        environment.trashRoots = [trash = trash] { return std::vector<TrashLocator::Root>{{trash, "/", true}}; };
        AppModel versioned(bench.dependencies(), environment);
        bench.executor->runUntilIdle();
        // The fake is shared by all cases. Without clearing it, calls from an earlier case would
        // be counted here and index 0 would show an old one.
        bench.trashHelper->deleteCalls.clear();
        bench.trashHelper->deleteAnswer = c.answer;

        versioned.requestDelete({row(trash, "sys", true)});
        versioned.confirmDelete();
        bench.executor->runUntilIdle();

        ASSERT_EQ(bench.trashHelper->deleteCalls.size(), c.helperCalls) << c.message;
        // When no call is expected the list is empty, and reading its first element would be
        // undefined.
        if (c.helperCalls) {
            // The helper is handed the bare name "sys", not the full path that the row carries.
            EXPECT_EQ(bench.trashHelper->deleteCalls[0], std::pair(std::vector<std::string>{"sys"}, false));
        }
        EXPECT_EQ(versioned.deleteResult()->message(), c.message);
    }
}

DeleteReport reportOf(std::vector<ItemOutcome> outcomes) {
    DeleteReport report;
    report.outcomes = std::move(outcomes);
    report.finished = true;
    return report;
}

TEST(DeleteResultTest, TheSentenceSaysWhatWasFreedAndWhyItemsWereKept) {
    // Every blocked outcome shares one path. That does not matter here, because the sentence
    // counts outcomes, not distinct paths: two locked ones still give "2 locked".
    const auto blocked = [](BlockerKind kind) { return ItemOutcome::blocked("/t/b", kind); };
    const auto failed = ItemOutcome::failed("/t/f", 5, "read");
    const auto deleted = ItemOutcome::deleted("/t/d", 1'500'000);
    // An item already gone counts as deleted but frees nothing, hence 2 items and still 1.5 MB. A
    // skipped item is not named among the reasons. The last case lists its outcomes in a different
    // order from the sentence, which shows that the reasons have a fixed order, from system-owned
    // down to failed.
    const std::pair<std::vector<ItemOutcome>, std::string> cases[] = {
        {{deleted}, "Deleted 1 item and freed 1.5 MB."},
        {{deleted, ItemOutcome::alreadyGone("/t/g")}, "Deleted 2 items and freed 1.5 MB."},
        {{ItemOutcome::skippedUnsafe("/t/s", SkipReason::outsideTrash)}, "Deleted 0 items and freed Zero KB."},
        {{failed, blocked(BlockerKind::runningApp("com.example"))},
         "Nothing was deleted - 1 in use by a running app, 1 failed."},
        {{deleted, blocked(BlockerKind::userLocked()), blocked(BlockerKind::userLocked())},
         "Deleted 1 item and freed 1.5 MB. Kept 2: 2 locked."},
        {{failed, blocked(BlockerKind::permission()), blocked(BlockerKind::busy()), blocked(BlockerKind::userLocked()),
          blocked(BlockerKind::runningApp("x")), blocked(BlockerKind::systemImmutable())},
         "Nothing was deleted - 1 system-owned (need the password-free helper), 1 in use by a running app, 1 locked, "
         "1 in use, 1 not permitted, 1 failed."},
    };
    for (const auto& [outcomes, sentence] : cases) {
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the comma inside them would split the macro argument.
        EXPECT_EQ((DeleteResult{reportOf(outcomes), static_cast<int>(outcomes.size())}.message()), sentence);
    }
}

}  // namespace
}  // namespace corvanta
