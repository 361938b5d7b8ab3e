/*
 * Pins the rules and wording that AppDetailText derives from an application, a busy flag and an
 * optional snapshot, without creating a widget. The tests share one factory that varies only the
 * system flag and leaves the bundle identifier empty, so the fallback line is covered as well.
 * Enabling takes the busy flag while the help text does not, which is why the help stays the same
 * during work.
 */
#include "app/views/detail/AppDetailText.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

InstalledApplication application(bool isSystem) {
    return {.url = FileURL::directory("/Applications/Editor.app"), .name = "Editor",
            .bundleIdentifier = std::nullopt, .version = std::nullopt, .isSystemApplication = isSystem};
}

TEST(AppDetailText, ASystemApplicationCannotBeAnalyzed) {
    const auto system = application(true);
    EXPECT_FALSE(AppDetailText::analyzeEnabled(system, false));
    EXPECT_EQ(AppDetailText::analyzeHelp(system),
              "System applications are protected and cannot be analyzed for removal.");
    EXPECT_EQ(AppDetailText::emptyState(system),
              (AppDetailText::EmptyState{"System Application", "lock.shield",
                                         "Corvanta does not offer removal analysis for apps protected by macOS."}));
}

TEST(AppDetailText, WorkingDisablesAnalyzeButKeepsItsHelp) {
    const auto app = application(false);
    EXPECT_TRUE(AppDetailText::analyzeEnabled(app, false));
    EXPECT_FALSE(AppDetailText::analyzeEnabled(app, true));
    EXPECT_EQ(AppDetailText::analyzeHelp(app),
              "Inspect this app's identity, background components, receipts, and related files without changing "
              "anything.");
    EXPECT_EQ(AppDetailText::emptyState(app).title, "Ready to Analyze");
    EXPECT_EQ(AppDetailText::bundleIdentifierLine(app), "No bundle identifier");
}

TEST(AppDetailText, OnlyThisApplicationsSnapshotIsListed) {
    const auto app = application(false);
    AnalysisSnapshot snapshot;
    // The snapshot is otherwise default-built, so its URL alone decides the match: a missing
    // snapshot and one for Other.app are refused, and the same object passes once it carries the
    // application's URL.
    snapshot.appURL = FileURL::directory("/Applications/Other.app");
    EXPECT_FALSE(AppDetailText::showsFindings(std::nullopt, app));
    EXPECT_FALSE(AppDetailText::showsFindings(snapshot, app));
    snapshot.appURL = app.url;
    EXPECT_TRUE(AppDetailText::showsFindings(snapshot, app));
}

}  // namespace
}  // namespace corvanta
