/*
 * Drives the Possible Orphans pane in a shown window and compares what it displays with exact
 * widget dumps and texts. Findings reach the pane in two ways: scan() stores an answer that the
 * model's orphan scan then returns, while other tests set the model's snapshot and working flag
 * directly to hold one state still. A change can reach the widgets through posted events, so
 * settle() runs before anything is read. The tests cover the empty pane, the guidance points, the
 * count, the progress display, another application's snapshot, and the placing and closing of the
 * popover.
 */
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/design/surfaces/AnchoredPopover.h"
#include "app/views/findings/FindingsView.h"
#include "app/views/orphans/OrphanGuidancePopover.h"
#include "app/views/orphans/OrphansView.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::makeFinding;

// These texts are compared in full with the labels, so a changed word, dash or space on either
// side fails the guidance test. This first one is expected in each of the four cases.
constexpr const char* noAppClaims =
    "No installed app claims these items, so none are marked fully Safe - the apps that owned them are no longer "
    "installed.";
constexpr const char* probablyLeftover =
    "\"Probably Leftover\" means strong evidence it belonged to a removed app - usually fine to remove.";
constexpr const char* review =
    "\"Review\" means less certain. Expand a row to read the evidence first; if unsure, leave it.";
constexpr const char* inUse = "\"In Use\" items can't be selected until the related process quits.";
constexpr const char* systemExtensions =
    "Some items (like system extensions) are shown for review only; they are managed by macOS and cannot be moved to "
    "the Trash. Expand the row for how to turn them off in System Settings.";
constexpr const char* backgroundItems =
    "Some rows are leftover background items (login items or launch agents) whose app is gone. They are launchd "
    "registrations, not files, so they are shown for review only and are not moved to the Trash. Expand a row to see "
    "what turning it off does.";
// The double spaces between the sentences are part of the expected text; tidying them here alone
// would break the comparison.
constexpr const char* staleRecords =
    "Some rows are stale records that macOS still keeps for apps or components that are no longer installed.  "
    "Corvanta shows these for review and does not alter macOS's private database.  Visible entries can be reviewed in "
    "System Settings > General > Login Items & Extensions.";
// Expected when at least one finding is outside a protected location. Three protected findings
// alone leave it out; one protected item beside a file brings it back.
constexpr const char* recoverable =
    "Everything you remove moves to the Trash and stays recoverable - nothing is deleted outright.";

// Builds a snapshot the pane takes as its own, with the root directory as application URL and the
// pane's title as name. Two snapshots with equally many findings share an id.
AnalysisSnapshot orphanSnapshot(std::vector<FileFinding> findings) {
    AnalysisSnapshot snapshot;
    // The size has to be read before the findings are moved away below. One finding gives
    // ORPHANS-1, two give ORPHANS-2.
    snapshot.id = "ORPHANS-" + std::to_string(findings.size());
    snapshot.appURL = FileURL::directory("/");
    snapshot.identity.name = "Possible Orphans";
    snapshot.findings = std::move(findings);
    return snapshot;
}

// The path lies in the Preferences folder whatever the kind, so a system extension made here is
// told from a settings file by its kind and flags, not by where it is.
FileFinding leftover(const std::string& name, FindingConfidence confidence, FindingKind kind = FindingKind::preference,
                     bool isProtected = false) {
    return makeFinding({.path = "/Users/u/Library/Preferences/" + name, .kind = kind, .confidence = confidence,
                        .byteCount = 4096, .isProtectedLocation = isProtected});
}

class OrphansViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto dependencies = bench.dependencies();
        // Reads scanAnswer when the scan runs, not now, so a test can change the answer after the
        // model is built. The scan arguments are ignored and the answer is returned as a copy.
        dependencies.orphanScan = [this](const auto&, const auto&, const auto&) { return scanAnswer; };
        model = std::make_unique<AppModel>(std::move(dependencies), bench.environment());
        // Work queued by the model's construction finishes here, before the view exists, so it
        // cannot mix with a test's own scan.
        bench.executor->runUntilIdle();
        bridge = std::make_unique<ModelChangeBridge>(*model);
        host.resize(900, 700);
        view = new OrphansView(*model, *bridge, {}, &host);
        view->resize(host.size());
        host.show();
        // dumpOf() counts a widget as present only while it is visible, which needs the host on
        // screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // The second pass handles events posted during the first. Deferred deletes are sent by hand
    // because processEvents() does not deliver them, and a widget waiting for deletion would still
    // be found by findChild().
    void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A missing widget and a hidden one both give "(none)", so a test that expects it accepts
    // either.
    std::string dumpOf(const char* objectName) const {
        const auto* found = host.findChild<QWidget*>(objectName);
        return found != nullptr && found->isVisible() ? uiDump(*found).toStdString() : std::string("(none)");
    }

    // Opens the popover by a real click on the info button and returns what the button then holds.
    // Callers check the result for null before they use it.
    QWidget* openGuidance() {
        QTest::mouseClick(host.findChild<QWidget*>("orphans.info"), Qt::LeftButton);
        settle();
        return view->infoButton().popover();
    }

    // Collects the labels in child order and without regard to visibility, so a leftover label
    // awaiting deletion would be counted too; settle() has to run first.
    std::vector<std::string> shownPoints() const {
        std::vector<std::string> points;
        for (const QLabel* point : host.findChildren<QLabel*>("orphans.guidance.point"))
            points.push_back(point->text().toStdString());
        return points;
    }

    // Runs the model's possible-orphans scan with the Possible Orphans pane shown.
    void scan(std::vector<FileFinding> findings) {
        // Groups from an earlier call must go, or their findings would be reported again. An empty
        // list adds no group at all, which is how "nothing found" is expressed.
        scanAnswer.groups.clear();
        if (!findings.empty()) scanAnswer.groups.push_back({"com.example.gone", std::move(findings)});
        model->selectSection(AppModel::Section::orphans);
        model->scanOrphans();
        bench.executor->runUntilIdle();
        settle();
    }

    // Members are destroyed in reverse order: the host first, taking the view with it, then the
    // bridge, then the model. The scan answer is declared before the model, whose scan callback
    // reads it.
    ModelTestBench bench;
    OrphanScanResult scanAnswer;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ModelChangeBridge> bridge;
    QWidget host;
    // Owned by the host through Qt's parent relation, so it is not deleted here.
    OrphansView* view = nullptr;
};

// The dumps are compared whole, so an extra label, such as a count in the header or a bullet in
// the guidance, fails the test just as a missing one does.
TEST_F(OrphansViewTest, WithNothingFoundThePaneSaysSoAndTheGuidanceHasNoPoints) {
    scan({});
    EXPECT_EQ(dumpOf("orphans.header"),
              "QWidget #orphans.header\n"
              "  corvanta::TintedLabel #orphans.title \"Possible Orphans\"\n"
              "  corvanta::OrphanGuidanceInfoButton\n"
              "    corvanta::CVButton #orphans.info \"What Possible Orphans are and how to read them.\" "
              "symbol=info.circle tooltip=\"What Possible Orphans are and how to read them.\"\n");
    EXPECT_EQ(dumpOf("orphans.empty"),
              "corvanta::PaneEmptyState #orphans.empty\n"
              "  corvanta::SymbolLabel symbol=checkmark.shield\n"
              "  corvanta::TintedLabel \"No Possible Orphans\"\n"
              "  corvanta::TintedLabel \"Nothing was found that belongs to an app that isn't installed.\"\n");

    QWidget* guidance = openGuidance();
    ASSERT_NE(guidance, nullptr);
    EXPECT_EQ(uiDump(*guidance).toStdString(),
              "corvanta::OrphanGuidancePopover #orphans.guidance\n"
              "  corvanta::SymbolLabel symbol=lightbulb\n"
              "  corvanta::TintedLabel \"Possible Orphans\"\n"
              "  corvanta::TintedLabel \"Leftovers from apps you've already deleted - stray settings files and "
              "background helpers whose app is gone. Cleaning them up is optional. Corvanta never ticks them for you or "
              "marks them \\\"Safe,\\\" because there's no app left to check against.\"\n");
    EXPECT_EQ(guidance->width(), 380);
}

TEST_F(OrphansViewTest, TheGuidanceBulletsAreThePointsThatHoldForTheFindingsOnScreen) {
    using C = FindingConfidence;
    using K = FindingKind;
    struct Case {
        const char* name;
        std::vector<FileFinding> findings;
        std::vector<std::string> points;
    };
    // The points are expected in a fixed order. Confidence and protection add up: three protected
    // findings in the review tier give the review text plus one text for each kind.
    const std::vector<Case> cases{
        {"every tier",
         {leftover("a", C::probablyLeftover), leftover("b", C::review), leftover("c", C::inUse)},
         {noAppClaims, probablyLeftover, review, inUse, recoverable}},
        {"review only", {leftover("a", C::review)}, {noAppClaims, review, recoverable}},
        {"only protected registrations",
         {leftover("ext", C::review, K::systemExtension, true), leftover("item", C::review, K::backgroundItem, true),
          leftover("record", C::review, K::backgroundRegistration, true)},
         {noAppClaims, review, systemExtensions, backgroundItems, staleRecords}},
        {"a protected item beside a file",
         {leftover("item", C::review, K::backgroundItem, true), leftover("file", C::probablyLeftover)},
         {noAppClaims, probablyLeftover, review, backgroundItems, recoverable}},
    };
    // Opened once, before the first scan. The loop does not click again, so the points have to
    // follow each scan in the popover that is already there.
    ASSERT_NE(openGuidance(), nullptr);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        scan(each.findings);
        EXPECT_EQ(shownPoints(), each.points);
        EXPECT_NE(view->findChild<FindingsView*>(), nullptr);
    }
    // The summary's headline and counts are never shown.
    EXPECT_EQ(uiDump(*view->infoButton().popover()).indexOf("to review"), -1);
}

TEST_F(OrphansViewTest, TheCountFollowsTheFindingsAndARescanKeepsThemOnScreen) {
    using C = FindingConfidence;
    AppModelTestAccess::set(model->snapshot, orphanSnapshot({leftover("a", C::review)}));
    settle();
    EXPECT_EQ(dumpOf("orphans.count"), "corvanta::TintedLabel #orphans.count \"· 1 item\"\n");
    AppModelTestAccess::set(model->snapshot, orphanSnapshot({leftover("a", C::review), leftover("b", C::probablyLeftover)}));
    // With findings and the working flag both set, the list stays and no progress is shown.
    AppModelTestAccess::set(model->isWorking, true);
    settle();
    EXPECT_EQ(dumpOf("orphans.count"), "corvanta::TintedLabel #orphans.count \"· 2 items\"\n");
    auto* findings = view->findChild<FindingsView*>();
    ASSERT_NE(findings, nullptr);
    EXPECT_EQ(findings->snapshot().findings.size(), 2u);
    EXPECT_EQ(dumpOf("orphans.progress"), "(none)");

    // A scan that finds nothing leaves no snapshot: the progress while it runs, then the empty state.
    AppModelTestAccess::set(model->snapshot, std::nullopt);
    settle();
    EXPECT_EQ(dumpOf("orphans.count"), "(none)");
    EXPECT_EQ(dumpOf("orphans.progress"),
              "corvanta::PaneProgress #orphans.progress\n"
              "  corvanta::BusyIndicator\n"
              "  corvanta::TintedLabel \"Looking for leftovers from apps that aren't installed…\"\n");
    AppModelTestAccess::set(model->isWorking, false);
    settle();
    EXPECT_NE(dumpOf("orphans.empty"), "(none)");
}

TEST_F(OrphansViewTest, AnApplicationsAnalysisIsNotListedAsOrphans) {
    auto snapshot = testing::detailFixtureSnapshot(false);
    snapshot.appURL = FileURL::directory("/Applications/Editor.app");
    AppModelTestAccess::set(model->snapshot, snapshot);
    // The working flag gives the pane something of its own to show, so the test sees progress in
    // place of the list.
    AppModelTestAccess::set(model->isWorking, true);
    settle();
    EXPECT_EQ(view->findChild<FindingsView*>(), nullptr);
    EXPECT_EQ(dumpOf("orphans.count"), "(none)");
    EXPECT_NE(dumpOf("orphans.progress"), "(none)");
}

TEST_F(OrphansViewTest, TheGuidanceHangsBelowItsButtonAndClosesOnEscapeOrAClickOutside) {
    // The second round opens the popover again after Escape has closed it, so reopening is covered
    // as well.
    for (const char* closing : {"escape", "click outside"}) {
        SCOPED_TRACE(closing);
        ASSERT_NE(openGuidance(), nullptr);
        auto* layer = host.findChild<AnchoredPopover*>();
        ASSERT_NE(layer, nullptr);
        const QWidget* button = host.findChild<QWidget*>("orphans.info");
        const QRect anchor(button->mapTo(&host, QPoint(0, 0)), button->size());
        // QRect::bottom() is the last row inside the button: with a top of 10 and a height of 20
        // it is 29, and the card must start at 30 or lower.
        EXPECT_GT(layer->cardGeometry().top(), anchor.bottom());
        // The point takes its x from the button and its y from the card, so only the horizontal
        // position can fail this check.
        EXPECT_TRUE(layer->cardGeometry().contains(QPoint(anchor.center().x(), layer->cardGeometry().center().y())));
        if (std::string(closing) == "escape") {
            QTest::keyClick(layer, Qt::Key_Escape);
        } else {
            // Five pixels in from the bottom right corner, which is (895, 695) in a host of 900 by
            // 700.
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(host.width() - 5, host.height() - 5));
        }
        settle();
        EXPECT_FALSE(view->infoButton().isShowing());
    }
}

}  // namespace
}  // namespace corvanta
