/*
 * Checks how scans reach the Possible Orphans and Developer Files panes and what the status line
 * says on the way. A scan call sets its status at once; the executor then runs the work, and the
 * result becomes a snapshot if its pane is still showing. Orphan groups are kept even when the
 * user is elsewhere, whereas a late developer scan is dropped. The orphan tests replace the scan
 * with OrphanBench's fixed answer, while the developer test scans real directories under the
 * bench's home.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/modelkit/ModelTestBench.h"
#include "tests/app/modelkit/AppModelTestAccess.h"

namespace corvanta {
namespace {

// The identifier comes from the path, so finding("/x/a") is "ID-/x/a" each time. No file has to
// exist, since the replaced scan reads nothing from disk.
FileFinding finding(const std::string& path) {
    FileFinding made;
    made.id = "ID-" + path;
    made.url = FileURL::file(path);
    return made;
}

// Findings keep the order of the given paths, which the first test relies on when it compares the
// snapshot's list.
OrphanGroup group(const std::string& key, const std::vector<std::string>& paths) {
    OrphanGroup made{key, {}};
    for (const auto& path : paths) made.findings.push_back(finding(path));
    return made;
}

// A model whose orphan scan answers `answer` and records its inputs.
struct OrphanBench {
    ModelTestBench bench;
    OrphanScanResult answer;
    int scans = 0;
    std::vector<AppIdentity> removedSeen;
    std::set<std::string> labelsSeen;

    std::unique_ptr<AppModel> makeModel() {
        auto dependencies = bench.dependencies();
        // The lambda captures this, so the OrphanBench must stay in place and outlive the model;
        // the tests declare it before the model. It reads answer when the scan runs, so answer may
        // be set at any time until then.
        dependencies.orphanScan = [this](const std::vector<InstalledApplication>&,
                                         const std::vector<AppIdentity>& removed, const std::set<std::string>& labels) {
            // scans counts all calls, while the two recorded inputs hold those of the latest call.
            ++scans;
            removedSeen = removed;
            labelsSeen = labels;
            return answer;
        };
        return std::make_unique<AppModel>(std::move(dependencies), bench.environment());
    }
};

TEST(AppModelOrphansTest, TheStatusCountsFindingsAndAppsAndCarriesTheBackgroundItemNote) {
    using Status = BackgroundItemStoreStatus;
    struct Case {
        std::vector<OrphanGroup> groups;
        Status status;
        std::string message;
    };
    // Apps are counted by group and orphans by finding: the second case has 2 + 1 = 3 findings in
    // 2 groups. Parsed adds no note, Degraded says that the scan was incomplete, and the other
    // three statuses share one note.
    const std::vector<Case> cases{
        {{group("com.a", {"/x/a"})}, {Status::Parsed{}},
         "Found 1 possible orphan from 1 app that isn't installed.  None are marked Safe to Remove."},
        {{group("com.a", {"/x/a", "/x/b"}), group("com.b", {"/x/c"})}, {Status::Degraded{}},
         "Found 3 possible orphans from 2 apps that aren't installed.  None are marked Safe to Remove.  The macOS "
         "background-item scan was incomplete."},
        {{}, {Status::Parsed{}}, "No possible orphans found."},
        {{}, {Status::StoreMissing{}}, "No possible orphans found.  macOS background-item records were unavailable."},
        {{}, {Status::UnreadableShape{}}, "No possible orphans found.  macOS background-item records were unavailable."},
        {{}, {Status::DirectoryEntryLimitExceeded{}},
         "No possible orphans found.  macOS background-item records were unavailable."},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        OrphanBench orphans;
        orphans.answer = {test.groups, test.status};
        auto model = orphans.makeModel();
        orphans.bench.executor->runUntilIdle();
        // The pane has to be showing, or the result would be stored without changing the status or
        // the snapshot.
        model->selectSection(AppModel::Section::orphans);
        // A leftover tick from before; it must be gone as soon as the scan starts, not when it
        // ends.
        AppModelTestAccess::set(model->selectedFindingIDs, {"OLD"});

        model->scanOrphans();
        EXPECT_EQ(model->statusMessage(), "Checking for files left behind by apps that aren't installed…");
        EXPECT_TRUE(model->selectedFindingIDs().empty());
        orphans.bench.executor->runUntilIdle();

        EXPECT_FALSE(model->isWorking());
        EXPECT_EQ(model->statusMessage(), test.message);
        EXPECT_EQ(model->orphanGroups().size(), test.groups.size());
        if (test.groups.empty()) {
            // Finding nothing leaves the pane without a snapshot, unlike the developer scan below.
            EXPECT_FALSE(model->snapshot());
            continue;
        }
        ASSERT_TRUE(model->snapshot());
        EXPECT_EQ(model->snapshot()->identity.name, "Possible Orphans");
        EXPECT_EQ(model->snapshot()->appURL.path, "/");
        std::vector<std::string> paths;
        for (const auto& found : model->snapshot()->findings) paths.push_back(found.url.path);
        std::vector<std::string> expected;
        // The snapshot lists the groups one after another, so the second case gives /x/a, /x/b,
        // /x/c.
        for (const auto& each : test.groups)
            for (const auto& found : each.findings) expected.push_back(found.url.path);
        EXPECT_EQ(paths, expected);
    }
}

TEST(AppModelOrphansTest, AScanAskedForDuringDiscoveryRunsOnceWhenItEnds) {
    OrphanBench orphans;
    UninstallRecord older, newer;
    older.id = "01D00000-0000-4000-8000-000000000001";
    older.identity.name = "Older";
    older.preRemovalSnapshot.id = older.id;
    older.preRemovalSnapshot.appURL = FileURL::directory("/Applications/Older.app");
    newer.id = "0E700000-0000-4000-8000-000000000002";
    newer.identity.name = "Newer";
    newer.preRemovalSnapshot.id = newer.id;
    newer.preRemovalSnapshot.appURL = FileURL::directory("/Applications/Newer.app");
    // Stored before the model is made, because the history is loaded at start-up.
    orphans.bench.storeHistory({newer, older});
    auto model = orphans.makeModel();
    AppModelTestAccess::neutralizedBackgroundItemLabels(*model) = {"com.example.agent"};

    // The executor has not run yet, so discovery is still under way. Both requests wait for it,
    // the status stays with discovery, and together they lead to a single scan.
    model->scanOrphans();
    model->scanOrphans();
    EXPECT_TRUE(model->isWorking());
    EXPECT_EQ(model->statusMessage(), "Discovering installed applications…");

    orphans.bench.executor->runUntilIdle();
    EXPECT_EQ(orphans.scans, 1);
    ASSERT_EQ(orphans.removedSeen.size(), 2u);
    // The scan is given the identities of removed apps in the order of the history.
    EXPECT_EQ(orphans.removedSeen.front(), model->historyRecords().front().identity);
    EXPECT_EQ(orphans.labelsSeen, std::set<std::string>{"com.example.agent"});
    EXPECT_FALSE(model->isWorking());
}

TEST(AppModelOrphansTest, AScanEndingElsewhereKeepsItsGroupsForLater) {
    OrphanBench orphans;
    orphans.answer = {{group("com.a", {"/x/a"})}, {BackgroundItemStoreStatus::Degraded{}}};
    auto model = orphans.makeModel();
    orphans.bench.executor->runUntilIdle();
    // The groups are about to be replaced, so a selection made among the old ones must not survive
    // the scan.
    AppModelTestAccess::set(model->selectedOrphanID, "com.a");

    model->scanOrphans();
    orphans.bench.executor->runUntilIdle();
    EXPECT_EQ(model->orphanGroups().size(), 1u);
    EXPECT_FALSE(model->selectedOrphanID());
    EXPECT_FALSE(model->snapshot());
    // The Applications section is showing, so the result is not announced and the starting message
    // stays.
    EXPECT_EQ(model->statusMessage(), "Checking for files left behind by apps that aren't installed…");

    model->selectSection(AppModel::Section::orphans);
    // Opening the pane later builds the snapshot and the message from the stored scan, including
    // the note for its Degraded status.
    model->showOrphanResults();
    ASSERT_TRUE(model->snapshot());
    const auto firstID = model->snapshot()->id;
    EXPECT_EQ(model->statusMessage(),
              "Found 1 possible orphan from 1 app that isn't installed.  None are marked Safe to Remove.  The macOS "
              "background-item scan was incomplete.");
    model->showOrphanResults();
    // Each call makes a new snapshot with its own identifier, even when the groups have not
    // changed.
    EXPECT_NE(model->snapshot()->id, firstID);
}

TEST(AppModelOrphansTest, TheNotificationClickEndsABulkPassAndScansAgain) {
    OrphanBench orphans;
    auto model = orphans.makeModel();
    orphans.bench.executor->runUntilIdle();
    // An empty queue is enough to count as a running pass; the selected app gives the click
    // something to clear.
    AppModelTestAccess::set(model->bulkQueue, BulkQueue{});
    model->selectBulkApps({FileURL::directory("/Applications/A.app")});

    model->openPossibleOrphansFromLeftoverCheck();
    orphans.bench.executor->runUntilIdle();

    EXPECT_FALSE(model->bulkQueue());
    EXPECT_TRUE(model->bulkSelectedAppIDs().empty());
    EXPECT_EQ(model->selectedSection(), AppModel::Section::orphans);
    EXPECT_EQ(orphans.scans, 1);
    // answer was left at its default here, and the status it holds brings the note about
    // unavailable records.
    EXPECT_EQ(model->statusMessage(), "No possible orphans found.  macOS background-item records were unavailable.");
}

TEST(AppModelOrphansTest, DeveloperFilesAreScannedOnlyWhenShownAndOnlyIntoTheirPane) {
    ModelTestBench bench;
    auto model = bench.makeModel();
    bench.executor->runUntilIdle();

    model->scanDevArtifacts();
    EXPECT_EQ(model->selectedSection(), AppModel::Section::applications) << "switched off: nothing changes";
    // With the setting off no work is even queued, so there is nothing that could switch the pane
    // later.
    EXPECT_EQ(bench.executor->waitingOnMain(), 0u);

    model->setShowDeveloperFiles(true);
    model->scanDevArtifacts();
    EXPECT_EQ(model->statusMessage(), "Scanning developer build artifacts you can reclaim…");
    bench.executor->runUntilIdle();
    ASSERT_TRUE(model->snapshot()) << "an empty scan still shows the pane";
    EXPECT_TRUE(model->snapshot()->findings.empty());
    EXPECT_EQ(model->snapshot()->identity.name, "Developer Files");
    EXPECT_EQ(model->snapshot()->appURL.path, "/Applications/.Corvanta-DeveloperFiles");
    EXPECT_EQ(model->statusMessage(), "No developer build artifacts found.");

    // Each folder directly under DerivedData makes one group, so these two give the 2 in the
    // message.
    std::filesystem::create_directories(bench.home.path() + "/Library/Developer/Xcode/DerivedData/One-abc");
    std::filesystem::create_directories(bench.home.path() + "/Library/Developer/Xcode/DerivedData/Two-def");
    model->scanDevArtifacts();
    bench.executor->runUntilIdle();
    EXPECT_EQ(model->snapshot()->findings.size(), 2u);
    EXPECT_TRUE(model->selectedFindingIDs().empty());
    EXPECT_EQ(model->statusMessage(),
              "Found 2 groups of developer build files. All are held at Review; nothing is selected automatically.");

    // The pane is left before the executor runs, so the result comes in too late. The snapshot is
    // cleared by hand, so that one found afterwards could only come from that result.
    model->scanDevArtifacts();
    model->selectSection(AppModel::Section::history);
    AppModelTestAccess::set(model->snapshot, std::nullopt);
    bench.executor->runUntilIdle();
    // Dropping the result must still end the working state, or the model would look busy for good.
    EXPECT_FALSE(model->isWorking());
    EXPECT_FALSE(model->snapshot()) << "a result arriving after the pane was left is dropped";
}

}  // namespace
}  // namespace corvanta
