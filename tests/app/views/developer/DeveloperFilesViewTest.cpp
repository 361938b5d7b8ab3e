/*
 * Exercises the developer files pane by writing snapshots and the busy flag straight into the
 * model and letting the bridge pass the changes on. The pane shows one of three things: an empty
 * message, scan progress, or a findings view. A snapshot that belongs to the scan brings up the
 * findings view even when it is empty, whereas one from an ordinary application counts as no
 * result.
 */
#include "app/bridge/ModelChangeBridge.h"
#include "app/views/developer/DeveloperFilesView.h"
#include "app/views/findings/FindingsList.h"
#include "app/views/findings/FindingsView.h"
#include "testing/FindingsFixture.h"
#include "tests/app/kit/UiDump.h"
#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The URL marks the snapshot as the scan's own and not an application's. The id includes the
// number of findings, so the empty and the filled snapshot used below differ as DEV-0 and DEV-2.
AnalysisSnapshot developerSnapshot(std::vector<FileFinding> findings) {
    AnalysisSnapshot snapshot;
    snapshot.id = "DEV-" + std::to_string(findings.size());
    snapshot.appURL = FileURL::directory("/Applications/.Corvanta-DeveloperFiles");
    snapshot.identity.name = "Developer Files";
    snapshot.findings = std::move(findings);
    return snapshot;
}

class DeveloperFilesViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        model = bench.makeModel();
        bench.executor->runUntilIdle();
        bridge = std::make_unique<ModelChangeBridge>(*model);
        view = std::make_unique<DeveloperFilesView>(*model, *bridge);
        view->resize(900, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // The second pass gives events posted by handlers during the first a chance to run before the
    // view is inspected.
    void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // A missing widget and a hidden one give the same "(none)", so the tests do not depend on
    // whether the pane removes a section or merely hides it.
    std::string dumpOf(const char* objectName) const {
        const auto* found = view->findChild<QWidget*>(objectName);
        return found != nullptr && found->isVisible() ? uiDump(*found).toStdString() : std::string("(none)");
    }

    ModelTestBench bench;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ModelChangeBridge> bridge;
    std::unique_ptr<DeveloperFilesView> view;
};

TEST_F(DeveloperFilesViewTest, WithoutResultsThePaneShowsTheScanOrThatNothingWasFound) {
    EXPECT_EQ(dumpOf("developer.header"),
              "QWidget #developer.header\n"
              "  corvanta::TintedLabel #developer.title \"Developer Files\"\n"
              "  corvanta::TintedLabel #developer.subtitle \"Regenerable build artifacts you can reclaim. Everything is "
              "held at Review - remove only what you no longer use.\"\n");
    EXPECT_EQ(dumpOf("developer.empty"),
              "corvanta::PaneEmptyState #developer.empty\n"
              "  corvanta::SymbolLabel symbol=hammer\n"
              "  corvanta::TintedLabel \"No Developer Artifacts\"\n"
              "  corvanta::TintedLabel \"Nothing regenerable was found in the known developer locations.\"\n");

    // An application's analysis still held from before is not listed while the scan runs.
    auto application = testing::detailFixtureSnapshot(false);
    application.appURL = FileURL::directory("/Applications/Editor.app");
    AppModelTestAccess::set(model->snapshot, application);
    AppModelTestAccess::set(model->isWorking, true);
    settle();
    EXPECT_EQ(dumpOf("developer.progress"),
              "corvanta::PaneProgress #developer.progress\n"
              "  corvanta::BusyIndicator\n"
              "  corvanta::TintedLabel \"Scanning developer artifacts…\"\n");
    EXPECT_EQ(view->findChild<FindingsView*>(), nullptr);
}

TEST_F(DeveloperFilesViewTest, AScansResultsAreListedEvenWhenEmptyAndStayDuringARescan) {
    // An empty result from the scan is still a result: the list is there without groups, and the
    // empty message is gone.
    AppModelTestAccess::set(model->snapshot, developerSnapshot({}));
    settle();
    auto* findings = view->findChild<FindingsView*>();
    ASSERT_NE(findings, nullptr);
    EXPECT_TRUE(findings->list().groups().empty());
    EXPECT_EQ(dumpOf("developer.empty"), "(none)");

    using testing::makeFinding;
    AppModelTestAccess::set(model->snapshot, developerSnapshot(
        {makeFinding({.path = "/Users/u/Library/Developer/Xcode/DerivedData", .kind = FindingKind::cache,
                      .byteCount = 3'000'000'000}),
         makeFinding({.path = "/Users/u/Library/Developer/Xcode/iOS DeviceSupport", .kind = FindingKind::cache,
                      .byteCount = 12'000'000'000})}));
    AppModelTestAccess::set(model->isWorking, true);
    settle();
    // The same widget must survive the rescan and take the new snapshot, so the pointer and the
    // two findings are both checked. Progress is held back because there are results to show.
    EXPECT_EQ(view->findChild<FindingsView*>(), findings);
    EXPECT_EQ(findings->snapshot().findings.size(), 2u);
    EXPECT_EQ(dumpOf("developer.progress"), "(none)");
}

}  // namespace
}  // namespace corvanta
