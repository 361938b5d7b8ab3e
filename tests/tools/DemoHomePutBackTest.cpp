/*
 * Takes an application out of a generated demo home and puts it back, using the real discovery,
 * analysis, removal, scan and restore code. The trash operations of the removal drive the rest:
 * they give the origins handed to the scan, the set of rows to restore and the paths that must
 * exist again at the end.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/AppDiscoveryService.h"
#include "kit/common/CommandRunner.h"
#include "kit/trash-changes/AppTrashMutator.h"
#include "kit/trash-changes/BulkRestoreSummary.h"
#include "kit/trash/LeftoversScanner.h"
#include "kit/removal/RemovalRunner.h"
#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"
#include "tools/demo-home/DemoHome.h"

namespace corvanta {
namespace {

// Every machine here runs the demo as root: what Corvanta moves is then root's own, never
// system-owned, and goes back like any other item.
TEST(DemoHomePutBack, AnApplicationRemovedFromTheDemoHomeGoesBackWhole) {
    TemporaryFolder folder;
    const auto demo = generateDemoHome(folder.path());
    // Set before any service is created, so that code relying on HOME works on the demo home and
    // not on the real one.
    const ScopedEnvironment homeVariable("HOME", demo.home);
    const auto installed = AppDiscoveryService({FileURL::directory(demo.home + "/Applications")}).discover();
    const auto application = AppDiscoveryService::makeApplication(FileURL::directory(demo.applications.front()));
    const AnalysisSnapshot snapshot = AppAnalyzer().analyze(application, installed);
    // Takes every selectable finding, whatever its confidence, which is wider than the choice
    // generateDemoHome makes for its own removal.
    std::vector<FileFinding> chosen;
    for (const auto& finding : snapshot.findings)
        if (finding.isSelectable()) chosen.push_back(finding);
    const CommandRunner commands;
    const RemovalRunner runner{TrashService{}, BackgroundServiceController(commands)};
    const auto removal = runner.perform(chosen, snapshot.identity, false);

    const Date now = std::chrono::system_clock::now();
    // Origins are keyed by the name in the Trash, not by the original name, since the two can
    // differ.
    HistoryOriginMap origins;
    std::set<std::string> trashed;
    for (const auto& operation : removal.trashOperations) {
        // Stops the test here on a failure, because the lines below dereference trashedURL.
        ASSERT_TRUE(operation.succeeded && operation.trashedURL) << operation.originalURL.path;
        origins.try_emplace(operation.trashedURL->lastPathComponent(),
                            HistoryPutBackOrigin{operation.originalURL.path, now});
        trashed.insert(operation.trashedURL->path);
    }
    // Keeps the loops below from passing on a nearly empty removal.
    ASSERT_GT(trashed.size(), 3u);

    const auto roots = TrashLocator::discoverRoots(demo.home, {}, ::getuid());
    const auto scanned = LeftoversScanner::scan(origins, roots, now, demo.home, Calendar::current());
    // The Trash also holds the demo's documents and the items of its recorded removal, so only
    // rows whose path this test trashed are kept. Equal counts then show that the scan missed
    // none.
    std::vector<LeftoverRow> rows;
    for (const auto& row : scanned.result.rows)
        if (trashed.contains(row.path.str())) rows.push_back(row);
    ASSERT_EQ(rows.size(), trashed.size());
    for (const auto& row : rows) EXPECT_FALSE(row.isRootOwned) << row.name.view();

    const auto outcomes = AppTrashMutator::putBack(rows, origins, nullptr, roots);
    for (const auto& [name, outcome] : outcomes) EXPECT_TRUE(BulkRestoreSummary::isRestored(outcome)) << name;
    for (const auto& operation : removal.trashOperations)
        EXPECT_TRUE(pathExists(operation.originalURL.path)) << operation.originalURL.path;
}

}  // namespace
}  // namespace corvanta
