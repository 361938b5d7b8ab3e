/*
 * Checks which snapshot the orphans and developer files panes show and what they say about it.
 * Both panes are handed the same kind of analysis snapshot, and the application path inside it
 * tells whose result it is. The chosen snapshot then decides, together with the working flag,
 * between an empty pane, progress and findings.
 */
#include "app/views/developer/DeveloperFilesText.h"
#include "app/views/orphans/OrphansText.h"
#include "testing/FindingsFixture.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

// The path decides the kind: "/" stands for an orphan scan and the hidden developer files path for
// the other. Three findings give the id "S-3" and items numbered 0 to 2.
AnalysisSnapshot snapshotAt(const std::string& appPath, std::size_t findings) {
    AnalysisSnapshot snapshot;
    snapshot.id = "S-" + std::to_string(findings);
    snapshot.appURL = FileURL::directory(appPath);
    for (std::size_t each = 0; each < findings; ++each)
        snapshot.findings.push_back(testing::makeFinding({.path = "/Users/u/Library/Item" + std::to_string(each)}));
    return snapshot;
}

// No snapshot and a snapshot without findings both give no count, so the header never reads "0
// items".
TEST(OrphansText, TheHeaderCountsTheFindingsOnScreen) {
    const auto one = snapshotAt("/", 1);
    const auto three = snapshotAt("/", 3);
    const auto none = snapshotAt("/", 0);
    EXPECT_EQ(OrphansText::countText(&one), "· 1 item");
    EXPECT_EQ(OrphansText::countText(&three), "· 3 items");
    EXPECT_EQ(OrphansText::countText(&none), std::nullopt);
    EXPECT_EQ(OrphansText::countText(nullptr), std::nullopt);
}

// Findings win over the working flag. Without any, whether the snapshot is null or empty, the flag
// alone chooses between progress and the empty pane.
TEST(OrphansText, FindingsStayDuringARescanAndTheProgressShowsOnlyWithoutThem) {
    const auto found = snapshotAt("/", 2);
    const auto empty = snapshotAt("/", 0);
    struct Case {
        const AnalysisSnapshot* shown;
        bool isWorking;
        PaneContent content;
    };
    for (const Case& each : {Case{nullptr, false, PaneContent::empty}, Case{nullptr, true, PaneContent::progress},
                             Case{&empty, false, PaneContent::empty}, Case{&empty, true, PaneContent::progress},
                             Case{&found, false, PaneContent::findings}, Case{&found, true, PaneContent::findings}}) {
        EXPECT_EQ(OrphansText::content(each.shown, each.isWorking), each.content);
    }
}

// Each pane accepts just its own path, whatever the number of findings: the application has four
// and is refused by both. The result points into the optional passed in, so that optional must
// outlive its use.
TEST(OrphansText, AnApplicationsAnalysisIsNeverShownAsOrphansOrDeveloperFiles) {
    const std::optional<AnalysisSnapshot> application = snapshotAt("/Applications/Editor.app", 4);
    EXPECT_EQ(OrphansText::shownSnapshot(application), nullptr);
    EXPECT_EQ(DeveloperFilesText::shownSnapshot(application), nullptr);
    EXPECT_EQ(OrphansText::shownSnapshot(std::nullopt), nullptr);

    const std::optional<AnalysisSnapshot> orphans = snapshotAt("/", 1);
    const std::optional<AnalysisSnapshot> developer = snapshotAt("/Applications/.Corvanta-DeveloperFiles", 0);
    EXPECT_EQ(OrphansText::shownSnapshot(orphans), &*orphans);
    EXPECT_EQ(OrphansText::shownSnapshot(developer), nullptr);
    EXPECT_EQ(DeveloperFilesText::shownSnapshot(developer), &*developer);
    EXPECT_EQ(DeveloperFilesText::shownSnapshot(orphans), nullptr);
}

// The missing value passes through both steps: no snapshot gives no guidance, and no guidance
// gives an empty list instead of a failure.
TEST(OrphansText, WithoutASnapshotThePopoverHasNoPoints) {
    EXPECT_EQ(OrphansText::guidance(nullptr), std::nullopt);
    EXPECT_TRUE(OrphansText::guidancePoints(std::nullopt).empty());
    const auto found = snapshotAt("/", 2);
    EXPECT_EQ(OrphansText::guidancePoints(OrphansText::guidance(&found)),
              OrphanGuidance::summary(found.findings).points);
}

// Here the existence of a snapshot counts and not its findings, unlike in the orphans pane. The
// same empty snapshot gives progress there during a scan, but findings here.
TEST(DeveloperFilesText, AScanWithNothingFoundStillListsItsEmptySnapshot) {
    const auto empty = snapshotAt("/Applications/.Corvanta-DeveloperFiles", 0);
    struct Case {
        const AnalysisSnapshot* shown;
        bool isWorking;
        PaneContent content;
    };
    for (const Case& each : {Case{nullptr, false, PaneContent::empty}, Case{nullptr, true, PaneContent::progress},
                             Case{&empty, false, PaneContent::findings}, Case{&empty, true, PaneContent::findings}}) {
        EXPECT_EQ(DeveloperFilesText::content(each.shown, each.isWorking), each.content);
    }
}

}  // namespace
}  // namespace corvanta
