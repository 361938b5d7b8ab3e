/*
 * Checks who comes first when modal layers, result cards and hand-offs to another review or
 * section compete for the window. The fixture gives the bench's discovery four bundled
 * applications, builds an AppModel on the bench and drains its executor, so a test begins after
 * start-up. Tests open a layer by a request or by writing its published flag, ask for a hand-off
 * behind it, close the layer and run the executor again. Selection and section are read after that
 * run, when a hand-off nothing holds has had its chance to go through.
 */
#include <gtest/gtest.h>

#include "testing/BundleBuilder.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

class AppModelModalLayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is filled before the model exists, so the discovery run at start-up finds all
        // four applications.
        bench.discovery->applications = {alpha, beta, gamma, delta};
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    InstalledApplication bundle(const std::string& name) const { return bundledApplication(bench, name); }

    // The published flag of each modal layer, as the window knows them.
    Published<bool>& flagOf(ModalLayer layer) {
        // There is no default case, so a compiler that checks enum switches can point at a newly
        // added layer that has no flag here.
        switch (layer) {
            case ModalLayer::trashConfirmation: return model->pendingTrashConfirmation;
            case ModalLayer::resetConfirmation: return model->pendingResetConfirmation;
            case ModalLayer::putBackConfirmation: return model->pendingPutBackConfirmation;
            case ModalLayer::deleteConfirmation: return model->pendingDeleteConfirmation;
            case ModalLayer::neutralizeConfirmation: return model->pendingNeutralizeConfirmation;
            case ModalLayer::forceEmptyConfirmation: return model->pendingForceEmptyConfirmation;
            case ModalLayer::homebrewReconcileConfirmation: return model->pendingHomebrewReconcileConfirm;
            case ModalLayer::clearHistoryConfirmation: return model->pendingClearHistoryConfirmation;
            case ModalLayer::helperSetup: return model->pendingHelperSetupInfo;
            case ModalLayer::onboarding: return model->showingOnboarding;
            case ModalLayer::transparency: return model->showingSafetyInfo;
            case ModalLayer::settings: return model->showingSettings;
        }
        return model->showingSettings;
    }

    // Member order matters: bundle() reads bench while alpha to delta are initialised, so bench
    // comes first. The model comes last and is destroyed first, while the bench it was built from
    // still exists.
    ModelTestBench bench;
    InstalledApplication alpha = bundle("Alpha");
    InstalledApplication beta = bundle("Beta");
    InstalledApplication gamma = bundle("Gamma");
    InstalledApplication delta = bundle("Delta");
    std::unique_ptr<AppModel> model;
};

// Every modal layer, whichever it is: a hand-off waits behind it, no card shows over it, Settings
// does not open over it, and closing it lets the hand-off through.
TEST_F(AppModelModalLayersTest, EveryLayerHoldsHandOffsCoversCardsAndKeepsSettingsAway) {
    const auto& layers = model->modalLayers();
    // One model serves all rounds, so each round must leave its layer closed and its hand-off done
    // before the next begins. The cast relies on the enumerators counting up from 0 without gaps.
    for (std::size_t index = 0; index < modalLayerCount; ++index) {
        const auto layer = ModalLayer(index);
        SCOPED_TRACE(int(index));
        ASSERT_EQ(layers[index].layer, layer) << "the registry is in stacking order";
        // Comparing addresses catches a registry entry that names the right layer but points at
        // another layer's flag.
        ASSERT_EQ(&((*model).*layers[index].shown), &flagOf(layer));

        // With an offer pending there is a card to show, so an empty activeNotice below means that
        // the layer covers it.
        AppModelTestAccess::set(model->sentinelOffer, SentinelOffer{});
        // The previous round ended on Beta; Alpha is selected again so that the later move to Beta
        // can be seen.
        model->showApplication(alpha.url);
        AppModelTestAccess::set(flagOf(layer), true);
        EXPECT_TRUE(model->isOpen(layer));
        EXPECT_FALSE(model->activeNotice().has_value());
        // The settings round skips this, because its own flag is already true there.
        if (layer != ModalLayer::settings) {
            model->openSettings();
            EXPECT_FALSE(model->showingSettings());
        }

        model->presentForReview(beta.url, false);
        bench.executor->runUntilIdle();
        EXPECT_EQ(model->selectedApplicationID(), alpha.url);
        ASSERT_TRUE(model->queuedHandoff().has_value());

        model->closeModalLayer(layer);
        EXPECT_FALSE(flagOf(layer)());
        EXPECT_FALSE(model->anyModalLayerOpen());
        // The card is back as soon as the layer closes, before the executor runs. It does not hold
        // the hand-off: Beta is selected below although the offer was not dismissed.
        EXPECT_EQ(model->activeNotice(), CVNotice::sentinel);
        bench.executor->runUntilIdle();
        EXPECT_EQ(model->selectedApplicationID(), beta.url);
    }
}

TEST_F(AppModelModalLayersTest, OnboardingShowsUntilItHasBeenClosedOnce) {
    model->presentOnboardingIfNeeded();
    ASSERT_TRUE(model->showingOnboarding());
    model->closeModalLayer(ModalLayer::onboarding);
    EXPECT_TRUE(bench.defaults->boolForKey(AppModel::onboardedKey));
    model->presentOnboardingIfNeeded();
    EXPECT_FALSE(model->showingOnboarding());
}

// A review handed off during a bulk step's removal waits for the result card; once it is closed the
// review ends the pass and the status line says so.
TEST_F(AppModelModalLayersTest, AHeldReviewWaitsForTheResultAndNamesTheBulkPassItEnds) {
    bench.analyzer->snapshots[alpha.url.path] = bench.analyzer->analyze(alpha);
    // This finding is ticked by the review itself, as the assertion on selectedFindingIDs
    // confirms, so the trash confirmation has something to act on.
    bench.analyzer->snapshots[alpha.url.path].findings = {userPreferenceFinding(bench, "alpha.plist", "alpha-safe")};
    model->startBulkReview({alpha.url, beta.url, gamma.url});
    bench.executor->runUntilIdle();
    ASSERT_EQ(model->selectedFindingIDs(), std::set<std::string>{"alpha-safe"});
    model->requestTrashConfirmation();
    // Asked for between the request and the confirmation, so the review is held first by the
    // dialog and then by the removal.
    model->presentForReview(delta.url, false);
    model->confirmTrash();
    bench.executor->advance(750ms);
    bench.executor->runUntilIdle();

    EXPECT_EQ(model->activeNotice(), CVNotice::removalResult);
    ASSERT_TRUE(model->bulkQueue().has_value());
    // The pass has already moved on to Beta by itself, while Delta's review still waits.
    EXPECT_EQ(model->selectedApplicationID(), beta.url);
    // An hour on the bench's clock shows that the card does not time out and release the review.
    bench.executor->advance(1h);
    EXPECT_EQ(model->activeNotice(), CVNotice::removalResult);

    model->dismissNotice(CVNotice::removalResult);
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->selectedApplicationID(), delta.url);
    EXPECT_FALSE(model->bulkQueue().has_value());
    // The pass began with three apps. Alpha was removed, so Beta, already on show, and Gamma make
    // the 2 that are left.
    EXPECT_EQ(model->statusLine(),
              (StatusLine{"Bulk uninstall ended to review Delta; 2 apps left in the pass were not removed.", {"Delta"}}));
}

// A put-back result shows before either hand-off asked for behind its dialog: Possible Orphans, and
// then a review, each waits until the card has been closed.
TEST_F(AppModelModalLayersTest, APutBackResultIsSeenBeforeEitherHandOff) {
    model->showApplication(alpha.url);
    AppModelTestAccess::set(model->pendingPutBackConfirmation, true);
    model->openPossibleOrphansFromLeftoverCheck();
    model->cancelPutBack();
    // The result is set after the dialog closes but before the executor runs. The released
    // hand-off therefore meets the card; run the executor in between and it would go through
    // first.
    AppModelTestAccess::set(model->putBackResult, PutBackResult{});
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(model->activeNotice(), CVNotice::putBackResult);
    model->dismissNotice(CVNotice::putBackResult);
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->selectedSection(), AppModel::Section::orphans);

    // The second round starts in the orphans section, so a section still unchanged after the run
    // means that Beta's review is waiting.
    AppModelTestAccess::set(model->pendingPutBackConfirmation, true);
    model->presentForReview(beta.url, false);
    model->cancelPutBack();
    AppModelTestAccess::set(model->putBackResult, PutBackResult{});
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->selectedSection(), AppModel::Section::orphans);
    model->dismissNotice(CVNotice::putBackResult);
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->selectedApplicationID(), beta.url);
}

}  // namespace
}  // namespace corvanta
