/*
 * Checks that a generated demo home is complete and that its recorded removal can be undone. The
 * first test reads the home back through application discovery, the bundle reader and the history
 * store. The second hands the home to an ordinary user and restores the record in a child process,
 * because dropping root there leaves the test process as it was. The child reports through its
 * exit status, with a number of its own for each step that can fail.
 */
#include "tools/demo-home/DemoHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "kit/analysis/AppDiscoveryService.h"
#include "kit/trash-changes/AppTrashMutator.h"
#include "kit/trash-changes/BulkRestoreSummary.h"
#include "kit/history/HistoryStore.h"
#include "kit/trash/LeftoversScanner.h"
#include "platform/foundation/BundleReader.h"
#include "testing/ChildProcess.h"
#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(DemoHomeTest, ADozenSignedApplicationsAndAHistoryThatCanBePutBack) {
    TemporaryFolder folder;
    const auto demo = generateDemoHome(folder.path());

    const auto discovered = AppDiscoveryService({FileURL::directory(folder.path() + "/Applications")}).discover();
    // Only installed bundles count: the applications known by their leftovers alone, and the one
    // removed into the Trash, must not appear.
    ASSERT_EQ(discovered.size(), 12u);
    for (const auto& application : discovered) {
        EXPECT_TRUE(application.bundleIdentifier.has_value()) << application.name;
        // Each carries an icon of its own, named as the bundle's Info.plist names it.
        const auto info = BundleReader::read(application.url.path);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->string("CFBundleIconFile"), "AppIcon");
        // The bundle names the icon without its extension, while the file on disk carries it. An
        // icns file starts with its own four letters as a signature.
        const auto icon = readFile(application.url.path + "/Contents/Resources/AppIcon.icns", 1 << 20);
        ASSERT_TRUE(icon.ok()) << application.name;
        EXPECT_EQ(icon.value().substr(0, 4), "icns");
    }

    HistoryStore history(FileURL::file(folder.path() + "/Library/Application Support/Corvanta/history.json"));
    ASSERT_EQ(history.records().size(), 1u);
    const auto& record = history.records().front();
    EXPECT_EQ(record.identity.bundleIdentifier, "com.pixelarcade.games");
    EXPECT_GT(record.succeededCount(), 1);
    for (const auto& operation : record.operations) {
        // An assertion and not an expectation, since the next line dereferences trashedURL.
        ASSERT_TRUE(operation.succeeded) << operation.originalURL.path;
        EXPECT_TRUE(pathExists(operation.trashedURL->path)) << operation.trashedURL->path;
        EXPECT_FALSE(pathExists(operation.originalURL.path)) << operation.originalURL.path;
    }
    EXPECT_TRUE(pathExists(folder.path() + "/.Trash/.DS_Store"));
    EXPECT_FALSE(pathExists(demo.removedApplication));
}

// The demo generated as root, then used by an ordinary user whose home it is: every item of the
// recorded removal goes back to where it came from.
TEST(DemoHomeTest, PixelArcadesRecordPutsBackEveryItemForAnOrdinaryUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the demo home to another user";
    constexpr uid_t user = 4242;
    TemporaryFolder folder;
    const std::string home = folder.path() + "/home";
    ASSERT_TRUE(std::filesystem::create_directory(home));
    generateDemoHome(home);
    // Lets the other user pass through the temporary folder to reach the home inside it.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    // Stays with root, as an installer's helper would. It is not part of the recorded removal, so
    // nothing below needs to restore it.
    const std::string rootOwned = home + "/.Trash/com.driftwood.sync.helper";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        if (entry.path() == rootOwned) continue;
        // Changes a link itself and not its target, which could lie outside the home.
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
    }
    // The iterator yields what is inside the home but not the home itself.
    ASSERT_EQ(::lchown(home.c_str(), user, user), 0);
    // The record is copied, because the store is a temporary that ends with this statement.
    const auto record = HistoryStore(FileURL::file(home + "/Library/Application Support/Corvanta/history.json")).records().front();

    // Steps answer by number and not through test macros, since a failure noted in the child's
    // memory would not reach the parent. The order is fixed: first the rights are dropped, then
    // HOME is set for the child alone, and only then is the Trash scanned.
    const int status = runInChild([&] {
        if (!dropPrivilegesTo(user, user)) return childCannotSetUp;
        ScopedEnvironment homeVariable("HOME", home);
        HistoryOriginMap origins;
        std::set<std::string> names;
        for (const auto& operation : record.operations) {
            origins.try_emplace(operation.trashedURL->lastPathComponent(),
                                HistoryPutBackOrigin{operation.originalURL.path, record.createdAt});
            names.insert(operation.trashedURL->lastPathComponent());
        }
        const auto scanned = LeftoversScanner::scan(origins);
        if (scanned.kind != LeftoversScanState::Kind::scanned) return 10;
        std::vector<LeftoverRow> rows;
        // A row without a known original location is left out, so it shows as a count mismatch,
        // status 11.
        for (const auto& row : scanned.result.rows)
            if (names.contains(row.name.str()) && row.originalLocation) rows.push_back(row);
        if (rows.size() != names.size()) return 11;
        for (const auto& [name, outcome] : AppTrashMutator::putBack(rows, origins, {}))
            if (!BulkRestoreSummary::isRestored(outcome)) return 12;
        // Both halves are needed: the item is back in place and no longer in the Trash, so a copy
        // would not pass.
        for (const auto& operation : record.operations)
            if (!pathExists(operation.originalURL.path) || pathExists(operation.trashedURL->path)) return 13;
        return 0;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(status, 0) << "10: no scan, 11: not every item has its origin, 12: a put back failed, 13: not in place";
}

}  // namespace
}  // namespace corvanta
