/*
 * Follows Homebrew's offer from the confirmation text through the brew command to the result and
 * the status line, once with brew answering and once without. The model's work waits in the
 * bench's executor, so the test can look at the state between confirming and finishing. A separate
 * test covers a model that has no offer.
 */
#include <gtest/gtest.h>

#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

// The parameter says whether brew is there to answer.
class AppModelHomebrewTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        // The offer is set directly, so no removal has to run first.
        AppModelTestAccess::set(model->homebrewReconcileOffer, HomebrewReconcileOffer{"alpha", "Alpha"});
    }

    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
};

TEST_P(AppModelHomebrewTest, ConfirmingRunsBrewAndReportsWhetherItsRecordsWereUpdated) {
    const bool brewInstalled = GetParam();
    if (brewInstalled) {
        // Scripted only for the installed case; without this answer the model reports that
        // Homebrew was not found.
        bench.commandRunner->answer({"/usr/local/bin/brew", "uninstall", "--cask", "--force", "alpha"},
                                    "==> Uninstalling Cask alpha");
    }
    EXPECT_EQ(model->homebrewReconcileConfirmationMessage(),
              "Alpha is already uninstalled and recoverable in the Trash. Homebrew will now run its own “brew "
              "uninstall --cask alpha” to update its records. Homebrew does this its own way and may permanently "
              "remove files it manages. Corvanta's removal is already complete and is not affected.");
    model->requestHomebrewReconcile();
    EXPECT_TRUE(model->pendingHomebrewReconcileConfirm());

    model->confirmHomebrewReconcile();
    EXPECT_FALSE(model->pendingHomebrewReconcileConfirm());
    // The offer is used up and the working status shown at once, before the executor has run
    // anything.
    EXPECT_FALSE(model->homebrewReconcileOffer().has_value());
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusLine(), (StatusLine{"Updating Homebrew records for alpha…", {"alpha"}}));
    bench.executor->runUntilIdle();

    EXPECT_FALSE(model->isWorking());
    const auto expected = brewInstalled
                              ? HomebrewCaskUninstallResult{true, "==> Uninstalling Cask alpha"}
                              : HomebrewCaskUninstallResult{false, "Homebrew was not found; nothing to reconcile."};
    EXPECT_EQ(model->homebrewReconcileResult(), expected);
    // A failed update must still tell the user that the removal itself stands.
    EXPECT_EQ(model->statusMessage(),
              brewInstalled
                  ? "Homebrew records updated for alpha."
                  : "Couldn't update Homebrew records. Corvanta's removal already completed and is unaffected.");
    // The brew run is the last detached job started, so its priority is the last in the list.
    EXPECT_EQ(bench.executor->detachedPriorities().back(), TaskPriority::userInitiated);
}

// Bool() runs the test with false and then with true.
INSTANTIATE_TEST_SUITE_P(BrewInstalledOrNot, AppModelHomebrewTest, ::testing::Bool());

TEST(AppModelHomebrewWithoutOfferTest, NothingIsAskedOrRun) {
    ModelTestBench bench;
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();
    // With no offer both calls must do nothing: no confirmation opens, its text is empty and no
    // command runs.
    model->requestHomebrewReconcile();
    model->confirmHomebrewReconcile();
    EXPECT_FALSE(model->pendingHomebrewReconcileConfirm());
    EXPECT_EQ(model->homebrewReconcileConfirmationMessage(), "");
    EXPECT_TRUE(bench.commandRunner->calls().empty());
}

}  // namespace
}  // namespace corvanta
