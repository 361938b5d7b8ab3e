/*
 * Drives the real bulk uninstall view with simulated clicks and direct model changes, then
 * compares text dumps of its widgets with the expected tree. The fixture builds a model on a test
 * bench whose executor runs queued work only when told to, so a test can look at the view both
 * before and after an analysis finishes. After a model change, settle() must run before the view
 * is checked. The first two tests cover the pick list, the third sets review states by hand, and
 * the last walks through a whole pass by clicking.
 */
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/bulk/BulkPickRow.h"
#include "app/views/bulk/BulkUninstallView.h"
#include "app/views/design/buttons/SymbolButton.h"
#include "app/views/findings/FindingsView.h"
#include "app/views/icons/AppIconLoader.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// Holds the bench, model and bridge that the view under test depends on. Each test keeps its view
// in a local variable, so the view is destroyed before these members are.
class BulkUninstallViewTest : public ::testing::Test {
protected:
    // The order matters: the applications must be in place before the model is made, and the
    // executor must run so that discovery has finished before a view is shown.
    void SetUp() override {
        bench.discovery->applications = {alpha, beta, gamma, finder};
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        bridge = std::make_unique<ModelChangeBridge>(*model);
    }

    std::unique_ptr<BulkUninstallView> show() {
        auto view = std::make_unique<BulkUninstallView>(*model, *bridge, icons);
        view->resize(900, 700);
        view->show();
        // Clicks and visibility depend on a window that is really on screen, so the view is handed
        // out only after waiting for its exposure.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Lets a model change reach the widgets: queued work runs first, as it may change the model
    // again, and the event loop then delivers the resulting updates. Events are processed twice so
    // that events posted while handling the first round are handled too.
    void settle() {
        bench.executor->runUntilIdle();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Searches all descendants by object name, not just direct children. Names such as
    // bulk.row.tick occur once in each row, so start the search from a row to reach the one that
    // belongs to it.
    template <typename Widget = QWidget>
    static Widget* child(const QWidget& view, const char* objectName) {
        auto* found = view.findChild<Widget*>(objectName);
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }

    // Clicks the centre of the widget and delivers the events, but leaves the executor alone.
    // Analysis started by a click is therefore still pending when this returns, which the last
    // test relies on to see the progress pane.
    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    static std::string dumpOf(const QWidget& view, const char* objectName) {
        return uiDump(*child(view, objectName)).toStdString();
    }

    // Declared before the model and bridge, so it is destroyed after both of them.
    ModelTestBench bench;
    InstalledApplication alpha = fixtureApplication("Alpha", "/Applications/Alpha.app", "com.example.alpha");
    // Has no bundle identifier, to cover the fallback text in its row.
    InstalledApplication beta = fixtureApplication("Beta", "/Applications/Beta.app");
    InstalledApplication gamma = fixtureApplication("Gamma", "/Applications/Gamma.app", "com.example.gamma");
    // Discovered along with the others but expected in no row, which shows that the list leaves
    // system applications out.
    InstalledApplication finder = fixtureApplication("Finder", "/System/Library/CoreServices/Finder.app",
                                                     "com.apple.finder");
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ModelChangeBridge> bridge;
    AppIconLoader icons;
};

// The tooltip of a tick box that is off. It is shared so that the pick list test and the toggle
// test expect the same words.
const std::string untickedHelp(const char* name) {
    return std::string("Add ") + name + " to the bulk list; you will review its files before removal.";
}

TEST_F(BulkUninstallViewTest, ThePickListOffersEveryNonSystemAppAndItsControlsFollowTheTicks) {
    auto view = show();
    // The list shows the pane's canvas, not a fill of its own.
    EXPECT_FALSE(child(*view, "bulk.list")->autoFillBackground());
    // A dump covers the widget and everything below it, so an added, missing or reordered child
    // fails the comparison. The word "disabled" ends the entry of a control that is off: Clear has
    // it here because nothing is ticked, while Select All does not.
    EXPECT_EQ(dumpOf(*view, "bulk.header"),
              "QWidget #bulk.header\n"
              "  corvanta::TintedLabel #bulk.title \"Bulk Uninstall\"\n"
              "  corvanta::TintedLabel #bulk.subtitle \"Pick the apps to uninstall. You will review each app's files "
              "and confirm it individually before anything is moved to the Trash.\"\n"
              "  corvanta::CVButton #bulk.selectAll \"Select All\" tooltip=\"Tick every removable app. You still "
              "review and confirm each one separately.\"\n"
              "  corvanta::CVButton #bulk.clear \"Clear\" tooltip=\"Untick every app. Nothing is changed on disk.\" "
              "disabled\n"
              "  corvanta::TintedLabel #bulk.count \"0 selected\"\n");
    // Three rows for four discovered applications: Finder is left out. Beta shows the text for a
    // missing identifier.
    EXPECT_EQ(dumpOf(*view, "bulk.list"),
              "QWidget #bulk.list\n"
              "  corvanta::BulkPickRow #bulk.row.Alpha.app\n"
              "    corvanta::SymbolButton #bulk.row.tick symbol=square tooltip=\"" + untickedHelp("Alpha") + "\"\n"
              "    corvanta::BundleIconView #bulk.row.icon\n"
              "    corvanta::ElidingLabel #bulk.row.name \"Alpha\"\n"
              "    corvanta::ElidingLabel #bulk.row.identifier \"com.example.alpha\"\n"
              "  corvanta::BulkPickRow #bulk.row.Beta.app\n"
              "    corvanta::SymbolButton #bulk.row.tick symbol=square tooltip=\"" + untickedHelp("Beta") + "\"\n"
              "    corvanta::BundleIconView #bulk.row.icon\n"
              "    corvanta::ElidingLabel #bulk.row.name \"Beta\"\n"
              "    corvanta::ElidingLabel #bulk.row.identifier \"No bundle identifier\"\n"
              "  corvanta::BulkPickRow #bulk.row.Gamma.app\n"
              "    corvanta::SymbolButton #bulk.row.tick symbol=square tooltip=\"" + untickedHelp("Gamma") + "\"\n"
              "    corvanta::BundleIconView #bulk.row.icon\n"
              "    corvanta::ElidingLabel #bulk.row.name \"Gamma\"\n"
              "    corvanta::ElidingLabel #bulk.row.identifier \"com.example.gamma\"\n");
    EXPECT_EQ(dumpOf(*view, "bulk.review"),
              "corvanta::CVButton #bulk.review \"Review 0 Apps\" symbol=checklist tooltip=\"Tick at least one app to "
              "review.\" disabled\n");

    click(child(*view, "bulk.selectAll"));
    // The ticks live in the model, not in the rows, so the result of the click is read back from
    // there.
    EXPECT_EQ(model->bulkSelectedAppIDs(), (std::set<FileURL>{alpha.url, beta.url, gamma.url}));
    EXPECT_EQ(dumpOf(*view, "bulk.count"), "corvanta::TintedLabel #bulk.count \"3 selected\"\n");
    EXPECT_EQ(dumpOf(*view, "bulk.review"),
              "corvanta::CVButton #bulk.review \"Review 3 Apps\" symbol=checklist tooltip=\"Review the ticked apps one "
              "at a time; each is removed only after you confirm it.\"\n");
    // Simulates other work in progress while the three ticks stay in place, so the Review button
    // can be disabled for no other reason than the work.
    AppModelTestAccess::set(model->isWorking, true);
    settle();
    EXPECT_FALSE(child(*view, "bulk.review")->isEnabled());
    // Must be undone before the next step, which checks what Clear does in an idle model.
    AppModelTestAccess::set(model->isWorking, false);
    settle();

    click(child(*view, "bulk.clear"));
    EXPECT_TRUE(model->bulkSelectedAppIDs().empty());
    EXPECT_FALSE(child(*view, "bulk.clear")->isEnabled());
    EXPECT_EQ(child<QAbstractButton>(*view, "bulk.review")->text(), "Review 0 Apps");
}

// Clicks five places in one row in turn. If the tick box or a label handled a click and the row
// handled it again, the two toggles would cancel out and the expected state would not match.
TEST_F(BulkUninstallViewTest, APickRowTogglesOncePerClickWhereverItIsClicked) {
    auto view = show();
    // The row's object name ends in the folder name of the application bundle, not in its display
    // name.
    auto* row = child<BulkPickRow>(*view, "bulk.row.Gamma.app");
    SymbolButton& tick = row->tickBox();
    EXPECT_EQ(tick.accessibleName(), "Select Gamma");
    struct Target {
        const char* name;
        QWidget* widget;
    };
    // The expected state flips after each click: on, off, on, off, on. The odd number of targets
    // leaves Gamma ticked, which the last check of this test needs.
    bool ticked = false;
    for (const Target& target : {Target{"tick box", &tick}, Target{"icon", child(*row, "bulk.row.icon")},
                                 Target{"name", child(*row, "bulk.row.name")},
                                 Target{"identifier", child(*row, "bulk.row.identifier")}, Target{"row", row}}) {
        SCOPED_TRACE(target.name);
        click(target.widget);
        ticked = !ticked;
        // The model, the row and the tick box must agree after each click; checking just one would
        // miss a display that lags behind the model.
        EXPECT_EQ(model->bulkSelectedAppIDs().contains(gamma.url), ticked);
        EXPECT_EQ(row->isChecked(), ticked);
        EXPECT_EQ(tick.isChecked(), ticked);
        EXPECT_EQ(tick.accessibleDescription(), ticked ? "Selected" : "Not selected");
        EXPECT_EQ(tick.symbolName(), ticked ? "checkmark.square.fill" : "square");
        EXPECT_EQ(tick.toolTip().toStdString(),
                  ticked ? "Remove Gamma from the bulk list." : untickedHelp("Gamma"));
    }
    EXPECT_EQ(child<QAbstractButton>(*view, "bulk.review")->text(), "Review 1 App");
}

TEST_F(BulkUninstallViewTest, TheReviewBarFollowsThePassAndListsOnlyTheCurrentAppsAnalysis) {
    auto view = show();
    // The selected application and the queue position must name the same app. Both are set before
    // settle(), so the view is updated from a consistent pair.
    AppModelTestAccess::set(model->selectedApplicationID, beta.url);
    // Index counts from zero, so index 1 of three apps is displayed as "app 2 of 3".
    AppModelTestAccess::set(model->bulkQueue, BulkQueue{.appIDs = {alpha.url, beta.url, gamma.url}, .index = 1});
    settle();
    // A queue in the model replaces the pick list with the review bar; the two are not present
    // together.
    EXPECT_EQ(view->findChild<QWidget*>("bulk.pick"), nullptr);
    EXPECT_EQ(dumpOf(*view, "bulk.bar"),
              "QWidget #bulk.bar tooltip=\"Review this app's files, then use “Move Selected to Trash…” below to remove "
              "it and advance. Skip leaves it installed; Cancel Bulk ends the pass.\"\n"
              "  corvanta::BundleIconView #bulk.icon\n"
              "  corvanta::ElidingLabel #bulk.progress \"Reviewing app 2 of 3\"\n"
              "  corvanta::ElidingLabel #bulk.appName \"Beta\"\n"
              "  corvanta::CVButton #bulk.skip \"Skip\" symbol=arrow.uturn.forward tooltip=\"Leave Beta installed and "
              "move to the next app. Nothing is removed.\"\n"
              "  corvanta::CVButton #bulk.end \"Cancel Bulk\" symbol=xmark tooltip=\"Stop the bulk pass now. The "
              "current and remaining apps stay installed; already-removed apps are unaffected.\"\n");

    // Another application's analysis is never listed under the bar.
    auto snapshot = testing::detailFixtureSnapshot(false);
    // Beta is under review, so a snapshot of Alpha must not bring up the findings.
    snapshot.appURL = alpha.url;
    AppModelTestAccess::set(model->snapshot, snapshot);
    settle();
    EXPECT_EQ(view->findChild<FindingsView*>(), nullptr);
    snapshot.appURL = beta.url;
    AppModelTestAccess::set(model->snapshot, snapshot);
    // Confirming Alpha changes the queue in place and leaves the index at Beta. One confirmed app
    // is enough for the removed chip to appear.
    AppModelTestAccess::modify(model->bulkQueue, [this](std::optional<BulkQueue>& queue) { queue->confirmedAppIDs.insert(alpha.url); });
    settle();
    EXPECT_NE(view->findChild<FindingsView*>(), nullptr);
    EXPECT_EQ(dumpOf(*view, "bulk.removed"),
              "corvanta::CountChip #bulk.removed \"1 removed\" tooltip=\"Apps you have already confirmed and moved to the "
              "Trash in this bulk pass.\"\n");

    AppModelTestAccess::set(model->isWorking, true);
    settle();
    // While work is in progress the pass can be neither advanced nor ended.
    EXPECT_FALSE(child(*view, "bulk.skip")->isEnabled());
    EXPECT_FALSE(child(*view, "bulk.end")->isEnabled());

    // Index 2 is the last of three, so the end button changes to Finish. The snapshot in the model
    // is still Beta's, so the pane shows progress for Gamma instead of stale findings.
    AppModelTestAccess::modify(model->bulkQueue, [](std::optional<BulkQueue>& queue) { queue->index = 2; });
    AppModelTestAccess::set(model->selectedApplicationID, gamma.url);
    settle();
    EXPECT_EQ(child<QAbstractButton>(*view, "bulk.end")->text(), "Finish");
    EXPECT_EQ(dumpOf(*view, "bulk.analysis.progress"),
              "corvanta::PaneProgress #bulk.analysis.progress\n"
              "  corvanta::BusyIndicator\n"
              "  corvanta::TintedLabel \"Analyzing Gamma…\"\n");

    // Without a queue the view returns to the pick list.
    AppModelTestAccess::set(model->bulkQueue, std::nullopt);
    settle();
    EXPECT_NE(view->findChild<QWidget*>("bulk.pick"), nullptr);
}

TEST_F(BulkUninstallViewTest, ABulkPassOfTwoPickedAppsWithSkipThenFinish) {
    auto snapshot = testing::detailFixtureSnapshot(false);
    snapshot.appURL = alpha.url;
    // Only Alpha gets a prepared snapshot, stored under its path. It supplies the findings whose
    // preselection is checked further down.
    bench.analyzer->snapshots[alpha.url.path] = snapshot;
    auto view = show();
    // Clicking the row itself is enough to tick it. Beta is left out on purpose, so the pass must
    // go from Alpha straight to Gamma.
    click(child(*view, "bulk.row.Alpha.app"));
    click(child(*view, "bulk.row.Gamma.app"));
    EXPECT_EQ(dumpOf(*view, "bulk.count"), "corvanta::TintedLabel #bulk.count \"2 selected\"\n");
    click(child(*view, "bulk.review"));

    const std::string cancelHelp =
        "Stop the bulk pass now. The current and remaining apps stay installed; already-removed apps are unaffected.";
    // Builds the expected dump of the bar from the parts that change during the pass: progress,
    // app name, and the title and tooltip of the end button. The name is used twice, as the label
    // and inside the Skip tooltip.
    const auto bar = [](const char* progress, const char* name, const char* end, const std::string& endHelp) {
        return std::string("QWidget #bulk.bar tooltip=\"Review this app's files, then use “Move Selected to Trash…” "
                           "below to remove it and advance. Skip leaves it installed; Cancel Bulk ends the pass.\"\n"
                           "  corvanta::BundleIconView #bulk.icon\n"
                           "  corvanta::ElidingLabel #bulk.progress \"") + progress + "\"\n"
               "  corvanta::ElidingLabel #bulk.appName \"" + name + "\"\n"
               "  corvanta::CVButton #bulk.skip \"Skip\" symbol=arrow.uturn.forward tooltip=\"Leave " + name +
               " installed and move to the next app. Nothing is removed.\"\n"
               "  corvanta::CVButton #bulk.end \"" + end + "\" symbol=xmark tooltip=\"" + endHelp + "\"\n";
    };
    // While the analysis runs the list waits for it and the pass cannot move on.
    EXPECT_EQ(child(*view, "bulk.analysis.progress")->findChild<QLabel*>()->text(), "Analyzing Alpha…");
    EXPECT_FALSE(child(*view, "bulk.skip")->isEnabled());
    // Runs the pending analysis, after which Skip is enabled again and the findings take the place
    // of the progress pane.
    settle();
    EXPECT_EQ(dumpOf(*view, "bulk.bar"), bar("Reviewing app 1 of 2", "Alpha", "Cancel Bulk", cancelHelp));
    auto* findings = view->findChild<FindingsView*>();
    ASSERT_NE(findings, nullptr);
    EXPECT_EQ(findings->snapshot().appURL, alpha.url);
    EXPECT_FALSE(model->selectedFindingIDs().empty());  // the recommended findings come ticked

    // Skipping moves to Gamma and queues its analysis. The executor has not run yet, so the next
    // check still finds the progress pane.
    click(child(*view, "bulk.skip"));
    EXPECT_EQ(child(*view, "bulk.analysis.progress")->findChild<QLabel*>()->text(), "Analyzing Gamma…");
    settle();
    // Gamma is the second of two apps, so the end button now reads Finish. No removed chip is in
    // the bar, because Alpha was skipped and not confirmed.
    EXPECT_EQ(dumpOf(*view, "bulk.bar"),
              bar("Reviewing app 2 of 2", "Gamma", "Finish",
                  "End the bulk pass. Any app not yet confirmed stays installed."));
    ASSERT_NE(view->findChild<FindingsView*>(), nullptr);
    // The findings must belong to Gamma; a view left over from Alpha would still carry Alpha's
    // URL.
    EXPECT_EQ(view->findChild<FindingsView*>()->snapshot().appURL, gamma.url);

    click(child(*view, "bulk.end"));
    settle();
    // Ending the pass drops the queue, goes to the applications section and clears the ticks. The
    // test owns the view directly, so it can still check that the pick list is back with nothing
    // selected.
    EXPECT_FALSE(model->bulkQueue().has_value());
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications);
    EXPECT_EQ(dumpOf(*view, "bulk.count"), "corvanta::TintedLabel #bulk.count \"0 selected\"\n");
    EXPECT_EQ(child<QAbstractButton>(*view, "bulk.review")->text(), "Review 0 Apps");
}

}  // namespace
}  // namespace corvanta
