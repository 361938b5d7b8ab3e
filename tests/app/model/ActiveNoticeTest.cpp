/*
 * Checks which single notice the model offers when several are waiting. The tests write the
 * model's state directly through the test access, without running a removal or a deletion, and
 * then read `activeNotice`, which is expected to follow a fixed order and to give nothing while a
 * dialog or the settings are open.
 */
#include <gtest/gtest.h>

#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

class ActiveNoticeTest : public ::testing::Test {
protected:
    // Start-up work is run to its end first, so none of it can change the state a test sets up
    // afterwards.
    void SetUp() override {
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    // Every notice present at once.
    void presentAll() {
        AppModelTestAccess::set(model->removalOutcome, RemovalOutcome{});
        AppModelTestAccess::set(model->putBackResult, PutBackResult{});
        AppModelTestAccess::set(model->deleteResult, DeleteResult{});
        AppModelTestAccess::set(model->neutralizeResult, BackgroundItemNeutralizeOutcome{});
        AppModelTestAccess::set(model->sentinelOffer, SentinelOffer{.appName = "Editor"});
        AppModelTestAccess::set(model->homebrewReconcileOffer, HomebrewReconcileOffer{"editor", "Editor"});
        AppModelTestAccess::set(model->homebrewReconcileResult, HomebrewCaskUninstallResult{});
    }

    // Declared before the model, so it is destroyed after it.
    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
};

// The list is the expected order of precedence. All seven notices start out present and each step
// clears just the one shown, so a notice out of turn fails at its own step. The final check finds
// nothing left over.
TEST_F(ActiveNoticeTest, NoticesTakeTheirTurnInOrder) {
    EXPECT_EQ(model->activeNotice(), std::nullopt);
    presentAll();
    // Clearing the shown notice reveals the next one.
    const std::vector<std::pair<CVNotice, std::function<void()>>> turns{
        {CVNotice::removalResult, [&] { AppModelTestAccess::set(model->removalOutcome, std::nullopt); }},
        {CVNotice::putBackResult, [&] { AppModelTestAccess::set(model->putBackResult, std::nullopt); }},
        {CVNotice::deleteResult, [&] { AppModelTestAccess::set(model->deleteResult, std::nullopt); }},
        {CVNotice::backgroundItemResult, [&] { AppModelTestAccess::set(model->neutralizeResult, std::nullopt); }},
        {CVNotice::sentinel, [&] { AppModelTestAccess::set(model->sentinelOffer, std::nullopt); }},
        {CVNotice::homebrewOffer, [&] { AppModelTestAccess::set(model->homebrewReconcileOffer, std::nullopt); }},
        {CVNotice::homebrewResult, [&] { AppModelTestAccess::set(model->homebrewReconcileResult, std::nullopt); }},
    };
    for (const auto& [expected, clear] : turns) {
        EXPECT_EQ(model->activeNotice(), expected);
        clear();
    }
    EXPECT_EQ(model->activeNotice(), std::nullopt);
}

TEST_F(ActiveNoticeTest, NoneWhileAnyDialogOrTheSettingsPopoverIsOpen) {
    presentAll();
    // Pointers, so that the loop changes the model's own flags.
    const std::vector<Published<bool>*> covers{
        &model->pendingTrashConfirmation,      &model->pendingResetConfirmation,
        &model->pendingHomebrewReconcileConfirm, &model->pendingHelperSetupInfo,
        &model->pendingPutBackConfirmation,    &model->pendingDeleteConfirmation,
        &model->pendingNeutralizeConfirmation, &model->pendingForceEmptyConfirmation,
        &model->showingSettings,
    };
    // One flag is raised at a time and lowered again before the next, so each has to hide the
    // notice by itself; a flag the model overlooked would not be masked by another.
    for (Published<bool>* cover : covers) {
        AppModelTestAccess::set(*cover, true);
        EXPECT_EQ(model->activeNotice(), std::nullopt);
        AppModelTestAccess::set(*cover, false);
        // The same card comes back; nothing was cleared.
        EXPECT_EQ(model->activeNotice(), CVNotice::removalResult);
    }
}

// The seven notices take the raw values 0 to 6, so 7 and -1 are the nearest values outside on
// either side.
TEST(CVNoticeTest, RawValuesOutsideTheCasesMakeNoNotice) {
    EXPECT_EQ(noticeFromRawValue(0), CVNotice::removalResult);
    EXPECT_EQ(noticeFromRawValue(6), CVNotice::homebrewResult);
    EXPECT_EQ(noticeFromRawValue(7), std::nullopt);
    EXPECT_EQ(noticeFromRawValue(-1), std::nullopt);
}

}  // namespace
}  // namespace corvanta
