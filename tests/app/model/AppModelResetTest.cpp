/*
 * Checks the reset-to-defaults flow: which findings count as targets, how a request swaps the
 * user's selection for them, and how cancelling or confirming ends it. The tests put hand-built
 * snapshots straight into the model, so no analysis runs, and read back the targets, the selection
 * and the pending flag. Requesting saves the earlier selection, cancelling puts it back, and
 * confirming hands the targets to the removal flow, which finishes only when the bench's executor
 * is driven. The confirm test uses real files under the bench's home folder, because the move must
 * show on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

// The path is built from the id, so even the bundle finding gets a Library path here; its kind is
// what marks it as the application.
FileFinding finding(const std::string& id, FindingKind kind, FindingConfidence confidence = FindingConfidence::safeToRemove) {
    FileFinding made;
    made.id = id;
    made.url = FileURL::file("/Users/u/Library/" + id);
    made.kind = kind;
    made.confidence = confidence;
    return made;
}

// The confidence stays safeToRemove, so this item cannot be left out of the targets on account of
// its confidence.
FileFinding adminFinding(const std::string& id) {
    FileFinding made = finding(id, FindingKind::launchDaemon);
    made.evidence.push_back({"E-" + id, EvidenceKind::requiresAdministrator, "Owned by root.", 0});
    return made;
}

// Differs from an ordinary preference finding only in the protected flag, so that flag alone
// explains why it is not a target.
FileFinding protectedFinding(const std::string& id) {
    FileFinding made = finding(id, FindingKind::preference);
    made.isProtectedLocation = true;
    return made;
}

// The root decides whether the snapshot stands for an app bundle; one case passes a plain folder
// to show that no targets come from it.
AnalysisSnapshot notes(std::vector<FileFinding> findings, std::string root = "/Applications/Notes.app") {
    AnalysisSnapshot snapshot;
    snapshot.id = "NOTES";
    snapshot.appURL = FileURL::directory(root);
    snapshot.identity.name = "Notes";
    snapshot.findings = std::move(findings);
    return snapshot;
}

std::vector<std::string> idsOf(const std::vector<FileFinding>& findings) {
    std::vector<std::string> ids;
    for (const auto& item : findings) ids.push_back(item.id);
    return ids;
}

class AppModelResetTest : public ::testing::Test {
protected:
    // Work queued while the model starts is run to the end here, so it cannot mix with the state a
    // test sets by hand.
    void SetUp() override {
        model = bench.makeModel();
        bench.executor->runUntilIdle();
    }

    // Declared before the model, so it is destroyed after the model that was built from it.
    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
};

// Only settings and support files that the user may move without rights count, and only for an app bundle.
TEST_F(AppModelResetTest, TheTargetsAreTheBundlesOwnPlainSettingsAndSupportFiles) {
    const auto bundle = finding("Bundle", FindingKind::application);
    const auto prefs = finding("Prefs", FindingKind::preference);
    // A confidence of review still counts as a target, while the inUse cache in the table does
    // not.
    const auto support = finding("Support", FindingKind::applicationSupport, FindingConfidence::review);
    struct Case {
        std::string label;
        std::optional<AnalysisSnapshot> snapshot;
        std::vector<std::string> targets;
        // Expected from both showsResetToDefaultsControl and canResetToDefaults, which agree as
        // long as no bulk queue is set.
        bool control;
    };
    // A running app keeps its target list, yet the control is off, so callers cannot take a
    // non-empty list as permission to reset.
    AnalysisSnapshot running = notes({bundle, prefs});
    running.isApplicationRunning = true;
    const Case cases[] = {
        {"no snapshot", std::nullopt, {}, false},
        {"plain app",
         notes({bundle, prefs, finding("InUse", FindingKind::cache, FindingConfidence::inUse), support,
                protectedFinding("Protected"), adminFinding("Daemon")}),
         {"Prefs", "Support"},
         true},
        {"running app", running, {"Prefs"}, false},
        {"only protected and admin items", notes({bundle, protectedFinding("Protected"), adminFinding("Daemon")}), {}, false},
        {"no bundle finding", notes({prefs, support}), {}, false},
        {"orphans pane", notes({bundle, prefs}, "/Users/u/Library"), {}, false},
        {"upper-case extension", notes({bundle, prefs}, "/Applications/Notes.APP"), {"Prefs"}, true},
    };
    for (const auto& c : cases) {
        AppModelTestAccess::set(model->snapshot, c.snapshot);
        // Compared as vectors, so the order counts too: targets come in the order of the
        // snapshot's findings.
        EXPECT_EQ(idsOf(model->resetToDefaultsTargets()), c.targets) << c.label;
        EXPECT_EQ(model->showsResetToDefaultsControl(), c.control) << c.label;
        EXPECT_EQ(model->canResetToDefaults(), c.control) << c.label;
    }

    // The last case's snapshot is still in the model and has Prefs as a target, so a reset stays
    // possible; the presence of a queue, even a default one, hides the control.
    AppModelTestAccess::set(model->bulkQueue, BulkQueue{});
    EXPECT_TRUE(model->canResetToDefaults());
    EXPECT_FALSE(model->showsResetToDefaultsControl()) << "hidden during a bulk pass";
}

TEST_F(AppModelResetTest, CancelRestoresTheEarlierSelectionExactly) {
    AppModelTestAccess::set(model->snapshot, notes({finding("Bundle", FindingKind::application), finding("Prefs", FindingKind::preference),
                               finding("Caches", FindingKind::cache)}));
    // Bundle is not a target, so the request must replace the selection, not add to it: {Bundle}
    // becomes {Prefs, Caches} and then {Bundle} again. The empty set shows that having had nothing
    // selected is restored as well.
    for (const std::set<std::string>& earlier : {std::set<std::string>{}, std::set<std::string>{"Bundle"}}) {
        AppModelTestAccess::set(model->selectedFindingIDs, earlier);
        model->requestResetToDefaults();
        EXPECT_TRUE(model->pendingResetConfirmation());
        EXPECT_EQ(model->selectedFindingIDs(), (std::set<std::string>{"Prefs", "Caches"}));
        model->cancelResetToDefaults();
        EXPECT_FALSE(model->pendingResetConfirmation());
        EXPECT_EQ(model->selectedFindingIDs(), earlier);
        EXPECT_TRUE(AppModelTestAccess::resetPriorSelection(*model).empty());
    }

    // Only the running flag differs from the snapshot that was accepted above, so the refusal can
    // come from nothing else.
    AnalysisSnapshot running = *model->snapshot();
    running.isApplicationRunning = true;
    AppModelTestAccess::set(model->snapshot, running);
    model->requestResetToDefaults();
    EXPECT_FALSE(model->pendingResetConfirmation()) << "a running app cannot be reset";
}

TEST_F(AppModelResetTest, TheMessageCountsTheFilesThatWillMove) {
    // Without a snapshot the name falls back to "This app", and a count of zero takes the plural
    // "files".
    EXPECT_EQ(model->resetConfirmationMessage(),
              "This app will stay installed. 0 settings & support files will be moved to the macOS Trash so This app "
              "opens as if newly installed. Nothing is permanently deleted; restore any item from the Trash.");
    // Two findings give a count of one, because the bundle stays, and the noun turns singular.
    AppModelTestAccess::set(model->snapshot, notes({finding("Bundle", FindingKind::application), finding("Prefs", FindingKind::preference)}));
    EXPECT_EQ(model->resetConfirmationMessage(),
              "Notes will stay installed. 1 settings & support file will be moved to the macOS Trash so Notes opens as "
              "if newly installed. Nothing is permanently deleted; restore any item from the Trash.");
}

// Confirming removes the targets of that moment, whatever the dialog showed selected.
TEST_F(AppModelResetTest, ConfirmRemovesTheCurrentTargetsThroughTheRemovalFlow) {
    bench.helperManager->currentStatus = LoginItemStatus::enabled;
    const std::string root = bench.home.path() + "/Applications/Notes.app";
    const std::string prefsPath = bench.home.path() + "/Library/Preferences/com.example.notes.plist";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(bench.home.path() + "/Library/Preferences");
    std::ofstream(prefsPath) << "settings";
    FileFinding bundle = finding("Bundle", FindingKind::application);
    bundle.url = FileURL::directory(root);
    FileFinding prefs = finding("Prefs", FindingKind::preference);
    prefs.url = FileURL::file(prefsPath);
    // Taken after the file is written, since it describes the file as it is on disk.
    prefs.diskIdentity = DiskIdentity::current(prefs.url);
    AppModelTestAccess::set(model->snapshot, notes({bundle, prefs}, root));
    model->requestResetToDefaults();
    // Were the selection used on confirming, the application folder would be moved and the
    // settings file kept.
    AppModelTestAccess::set(model->selectedFindingIDs, {"Bundle"});

    model->confirmResetToDefaults();

    EXPECT_FALSE(model->pendingResetConfirmation());
    EXPECT_TRUE(AppModelTestAccess::resetPriorSelection(*model).empty());
    EXPECT_EQ(model->pendingHelperReadiness(), HelperReadiness::ready) << "readiness sampled for the removal";
    // Read before the executor runs: confirming sets the status line at once, and the move itself
    // follows later.
    EXPECT_EQ(model->statusLine(),
              (StatusLine{"Resetting Notes to defaults: moving its settings & support files to Trash…", {"Notes"}}));
    // The removal is queued work with a timed part, so the queue is drained, time moves on 750 ms,
    // and the queue is drained again before the disk is checked.
    bench.executor->runUntilIdle();
    bench.executor->advance(std::chrono::milliseconds(750));
    bench.executor->runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(prefsPath));
    EXPECT_TRUE(std::filesystem::exists(root)) << "the application stays installed";
    ASSERT_TRUE(model->removalOutcome().has_value());
    EXPECT_EQ(model->removalOutcome()->moved(), 1);

    // With only the bundle left there are no targets. The flag and the saved selection are given
    // non-default values by hand, so any change made by confirming would show.
    AppModelTestAccess::set(model->snapshot, notes({bundle}, root));
    AppModelTestAccess::set(model->pendingResetConfirmation, true);
    AppModelTestAccess::resetPriorSelection(*model) = {"Bundle"};
    model->confirmResetToDefaults();
    EXPECT_TRUE(model->pendingResetConfirmation()) << "nothing to reset any more: left as it was";
    EXPECT_EQ(AppModelTestAccess::resetPriorSelection(*model), std::set<std::string>{"Bundle"});
}

}  // namespace
}  // namespace corvanta
