#include <gtest/gtest.h>

#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

class ActiveNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    // Every notice present at once.
    void presentAll() {
        model->removalOutcome.set(RemovalOutcome{});
        model->putBackResult.set(PutBackResult{});
        model->deleteResult.set(DeleteResult{});
        model->neutralizeResult.set(BackgroundItemNeutralizeOutcome{});
        model->sentinelOffer.set(SentinelOffer{.appName = "Editor"});
        model->homebrewReconcileOffer.set(HomebrewReconcileOffer{"editor", "Editor"});
        model->homebrewReconcileResult.set(HomebrewCaskUninstallResult{});
    }

    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
};

TEST_F(ActiveNoticeTest, NoticesTakeTheirTurnInOrder) {
    EXPECT_EQ(model->activeNotice(), std::nullopt);
    presentAll();
    // Clearing the shown notice reveals the next one.
    const std::vector<std::pair<CVNotice, std::function<void()>>> turns{
        {CVNotice::removalResult, [&] { model->removalOutcome.set(std::nullopt); }},
        {CVNotice::putBackResult, [&] { model->putBackResult.set(std::nullopt); }},
        {CVNotice::deleteResult, [&] { model->deleteResult.set(std::nullopt); }},
        {CVNotice::backgroundItemResult, [&] { model->neutralizeResult.set(std::nullopt); }},
        {CVNotice::sentinel, [&] { model->sentinelOffer.set(std::nullopt); }},
        {CVNotice::homebrewOffer, [&] { model->homebrewReconcileOffer.set(std::nullopt); }},
        {CVNotice::homebrewResult, [&] { model->homebrewReconcileResult.set(std::nullopt); }},
    };
    for (const auto& [expected, clear] : turns) {
        EXPECT_EQ(model->activeNotice(), expected);
        clear();
    }
    EXPECT_EQ(model->activeNotice(), std::nullopt);
}

TEST_F(ActiveNoticeTest, NoneWhileAnyDialogOrTheSettingsPopoverIsOpen) {
    presentAll();
    const std::vector<Published<bool>*> covers{
        &model->pendingTrashConfirmation,      &model->pendingResetConfirmation,
        &model->pendingHomebrewReconcileConfirm, &model->pendingHelperSetupInfo,
        &model->pendingPutBackConfirmation,    &model->pendingDeleteConfirmation,
        &model->pendingNeutralizeConfirmation, &model->pendingForceEmptyConfirmation,
        &model->showingSettings,
    };
    for (Published<bool>* cover : covers) {
        cover->set(true);
        EXPECT_EQ(model->activeNotice(), std::nullopt);
        cover->set(false);
        // The same card comes back; nothing was cleared.
        EXPECT_EQ(model->activeNotice(), CVNotice::removalResult);
    }
}

TEST(CVNoticeTest, RawValuesOutsideTheCasesMakeNoNotice) {
    EXPECT_EQ(noticeFromRawValue(0), CVNotice::removalResult);
    EXPECT_EQ(noticeFromRawValue(6), CVNotice::homebrewResult);
    EXPECT_EQ(noticeFromRawValue(7), std::nullopt);
    EXPECT_EQ(noticeFromRawValue(-1), std::nullopt);
}

}  // namespace
}  // namespace corvanta
