/*
 * Checks how the contents of the Trash folders become sorted rows with sizes, owners, origins and
 * triage. The first tests hand made-up items and lookup maps straight to the assembling step, with
 * no disk involved. The fixture tests then build a home and a volume Trash in a temporary folder,
 * discover their roots and run the whole scan over them. Those need root, because the fixtures
 * change owners, and cases that could block or must give up privileges run in a child process.
 */
#include "kit/trash/LeftoversScanner.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/ChildProcess.h"
#include "testing/DSStoreWriter.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The volume Trash folder in the fixture is named after this number, so the two have to change
// together.
constexpr uid_t testUser = 4242;
const Calendar utc = Calendar::fixedOffset(0s);

Date at(std::string_view iso) { return parseISO8601(iso).value(); }

void writeFile(const std::string& path, std::size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); }

// At most two records go into a node, so longer lists also lead the scan through inner nodes.
void writeDSStore(const std::string& folder, const std::vector<DSStoreWriter::Record>& records) {
    std::ofstream(folder + "/.DS_Store", std::ios::binary) << DSStoreWriter::write(records, 2);
}

std::vector<std::string> namesOf(const std::vector<LeftoverRow>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.name.str());
    return names;
}

TrashItem item(std::string name, std::optional<std::int64_t> size, std::optional<Date> trashed = std::nullopt) {
    TrashItem result;
    // Has to come before the name is moved away on the next line.
    result.path = "/Users/u/.Trash/" + name;
    result.name = std::move(name);
    result.sizeBytes = size;
    result.dateTrashed = trashed;
    return result;
}

TEST(LeftoversRowOrder, LargerKnownSizesFirstThenNamesThenPaths) {
    const std::vector<TrashItem> items = {item("ten", 10), item("none", std::nullopt), item("thirty", 30),
                                          item("b", 20), item("A", 20)};
    const auto result =
        LeftoversScanner::assemble(items, {}, {}, {}, "/Users/u/.Trash", Date{}, "/Users/u", utc);
    // Equal sizes fall back to the name, which puts A before b, and the item of unknown size comes
    // after even the smallest known one.
    EXPECT_EQ(namesOf(result.rows), (std::vector<std::string>{"thirty", "A", "b", "ten", "none"}));

    // Names differing only in case count as equal, so the path decides and /y/A precedes /z/a. The
    // second check shows that the order is not true both ways.
    LeftoverRow first{.name = "a", .path = "/z/a"};
    LeftoverRow second{.name = "A", .path = "/y/A"};
    EXPECT_TRUE(LeftoversScanner::rowOrder(second, first));
    EXPECT_FALSE(LeftoversScanner::rowOrder(first, second));
}

TEST(LeftoversRowOrder, ASortedFolderIsInTheOrderTheComparisonGives) {
    // Many ties of size and of names that differ only in case or accents, so that every step of the order counts.
    const std::vector<std::optional<std::int64_t>> sizes = {std::nullopt, 0, 4096, 8192};
    const std::vector<std::string> names = {"report", "Report", "RÉPORT", "résumé", "Resume", "a", "A", "Zoo", ""};
    std::vector<TrashItem> items;
    for (std::size_t index = 0; index < 200; ++index) {
        // Steps of 7 through 9 names and of 5 through 4 sizes share no factor with those counts,
        // so all 36 combinations occur within 36 items.
        TrashItem entry = item(names[index * 7 % names.size()], sizes[index * 5 % sizes.size()]);
        // 37 and 200 have no common factor, so each folder number from 0 to 199 occurs once. Paths
        // are therefore unique and arrive shuffled.
        entry.path = "/Users/u/.Trash/" + std::to_string(index * 37 % 200) + "/" + entry.name.str();
        items.push_back(std::move(entry));
    }
    const auto rows = LeftoversScanner::assemble(items, {}, {}, {}, "/Users/u/.Trash", Date{}, "/Users/u", utc).rows;
    ASSERT_EQ(rows.size(), items.size());
    // The comparison is strict, so this holds only because no two paths are equal; a complete tie
    // would give false.
    for (std::size_t index = 1; index < rows.size(); ++index)
        EXPECT_TRUE(LeftoversScanner::rowOrder(rows[index - 1], rows[index])) << index;
}

TEST(LeftoversAssemble, TakesOriginsFromPutBackRecordsThenFromTheHistory) {
    const Date removal = at("2026-12-10T12:00:00Z");
    const Date now = at("2026-12-16T12:00:00Z");
    const std::string trash = "/Users/u/.Trash";
    // Keyed by the name in the Trash, which may differ from the original one: report 2.pdf was
    // report.pdf. The other three have parents that are no place to return to: inside the Trash,
    // the Trash itself, and an empty one.
    const PutBackMap putBack = {
        {"report 2.pdf", {"report 2.pdf", "/Users/u/Downloads", "report.pdf"}},
        {"inside", {"inside", "/Users/u/.Trash/sub", "inside"}},
        {"itself", {"itself", "/Users/u/.Trash", "itself"}},
        {"empty", {"empty", "", "empty"}},
    };
    // These hold the full original path with the time of removal, so the parent has to be derived.
    // Bare has no folder part and therefore gives no origin.
    const HistoryOriginMap history = {
        {"Tool.app", {"/Users/u/Applications/Tool.app", removal}},
        {"Late.app", {"/Users/u/Applications/Late.app", removal}},
        {"report 2.pdf", {"/Users/u/Elsewhere/report.pdf", removal}},
        {"Bare", {"Bare", removal}},
    };
    // A history entry counts only if the item was trashed close to the recorded removal. Tool.app
    // at 600 seconds after is still accepted, Late.app at 601 seconds before is not.
    const std::vector<TrashItem> items = {
        item("report 2.pdf", 6),     item("inside", 5, removal), item("itself", 4),
        item("Tool.app", 3, removal + 600s), item("Late.app", 2, removal - 601s), item("Bare", 1, removal),
        item("empty", 0),
    };
    const std::map<std::string, uid_t> owners = {{trash + "/Tool.app", 0}, {trash + "/inside", 501}};
    const auto rows = LeftoversScanner::assemble(items, putBack, history, owners, trash, now, "/Users/u", utc, 501).rows;
    // Must hold before the lookups below, since indexing the map with an absent name creates an
    // empty row that also has no origin.
    ASSERT_EQ(rows.size(), 7u);
    std::map<std::string, LeftoverRow> byName;
    for (const auto& row : rows) byName[row.name.str()] = row;

    EXPECT_EQ(byName["report 2.pdf"].originalLocation, "/Users/u/Downloads");  // the .DS_Store wins
    EXPECT_EQ(byName["Tool.app"].originalLocation, "/Users/u/Applications");
    EXPECT_TRUE(byName["Tool.app"].isRootOwned);
    EXPECT_EQ(byName["Late.app"].originalLocation, std::nullopt);
    EXPECT_EQ(byName["Bare"].originalLocation, std::nullopt);
    EXPECT_EQ(byName["itself"].originalLocation, std::nullopt);
    EXPECT_EQ(byName["empty"].originalLocation, std::nullopt);
    EXPECT_EQ(byName["inside"].originalLocation, std::nullopt);
    EXPECT_FALSE(byName["inside"].isRootOwned);
    // No owner was recorded for this path, and an unknown owner is not taken for root.
    EXPECT_FALSE(byName["report 2.pdf"].isRootOwned);

    const LeftoverRow& tool = byName["Tool.app"];
    EXPECT_EQ(tool.id(), tool.path);
    EXPECT_EQ(tool.kindLabel, "Application");
    EXPECT_EQ(tool.kindSymbol, "macwindow");
    EXPECT_EQ(tool.triageLane, TriageLane::review);
    EXPECT_EQ(tool.triageReasons, TriageReasons{"Application"});
}

TEST(LeftoversAssemble, RootsItemsAreSystemOwnedOnlyForAnotherUser) {
    const std::string trash = "/Users/u/.Trash";
    const std::map<std::string, uid_t> owners = {{trash + "/root's", 0}, {trash + "/user's", 501}};
    // Returns the names flagged for a given current user; the items and their owners stay the same
    // between calls.
    const auto systemOwned = [&](uid_t user) {
        std::vector<std::string> names;
        for (const auto& row : LeftoversScanner::assemble({item("root's", 2), item("user's", 1)}, {}, {}, owners, trash,
                                                          Date{}, "/Users/u", utc, user)
                                   .rows)
            if (row.isRootOwned) names.push_back(row.name.str());
        return names;
    };
    EXPECT_EQ(systemOwned(501), std::vector<std::string>{"root's"});
    // The second item belongs to 501, not 502, and is still not listed: the flag marks root's
    // items, not those of just any other user.
    EXPECT_EQ(systemOwned(502), std::vector<std::string>{"root's"});
    EXPECT_EQ(systemOwned(0), std::vector<std::string>{}) << "root's own items, when Corvanta runs as root";
}

TEST(LeftoversAssemble, StillTriagesByAnOriginInsideTheTrash) {
    // The Trash is placed below Documents on purpose, so that an origin inside it also lies inside
    // Documents.
    const std::string trash = "/Users/u/Documents/.Trash";
    const PutBackMap putBack = {{"a.txt", {"a.txt", trash + "/old", "a.txt"}}};
    const auto rows = LeftoversScanner::assemble({item("a.txt", 1)}, putBack, {}, {}, trash, Date{}, "/Users/u", utc).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].originalLocation, std::nullopt);
    // The row hides the origin, but triage has already used the recorded path, hence the reason
    // From Documents.
    EXPECT_EQ(rows[0].triageReasons, (TriageReasons{"Personal document", "From Documents"}));
}

TEST(LeftoversResultTest, CountsRowsOwnersAndKnownBytes) {
    LeftoversResult result;
    EXPECT_TRUE(result.isEmpty());
    result.rows = {{.sizeBytes = 100, .isRootOwned = true}, {.sizeBytes = std::nullopt}, {.sizeBytes = -5},
                   {.sizeBytes = 0, .isRootOwned = true}, {.sizeBytes = 23}};
    EXPECT_FALSE(result.isEmpty());
    EXPECT_EQ(result.totalTrashItems(), 5u);
    EXPECT_EQ(result.rootOwnedCount(), 2u);
    // The unknown and the negative size add nothing: 100 + 0 + 23 = 123.
    EXPECT_EQ(result.totalBytes(), 123);
}

// Each mask is set on a thread of its own, so the rest of the process keeps its processors.
TEST(LeftoversScanThreads, FollowTheProcessorsTheCallerMayRunOnUpToFour) {
    // Starts from what this process may use, since a container can allow fewer processors than the
    // machine has, and their numbers need not be consecutive.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> processors;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        if (CPU_ISSET(processor, &allowed)) processors.push_back(processor);
    // Pairs of processors held and threads expected; five processors show the upper limit of four.
    const std::vector<std::pair<std::size_t, unsigned>> cases = {{1, 1}, {2, 2}, {3, 3}, {5, 4}};
    for (const auto& [held, threads] : cases) {
        // A machine with fewer processors skips the larger cases instead of failing.
        if (held > processors.size()) continue;
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (std::size_t index = 0; index < held; ++index) CPU_SET(processors[index], &mask);
        bool masked = false;
        unsigned measuring = 0;
        std::thread([&] {
            masked = ::sched_setaffinity(0, sizeof mask, &mask) == 0;
            measuring = LeftoversScanner::measuringThreads();
        }).join();
        // Checked after the join, which makes the plain variables written by the other thread
        // readable here and keeps a fatal assertion on the test's own thread.
        ASSERT_TRUE(masked);
        EXPECT_EQ(measuring, threads) << "held to " << held;
    }
}

// Lays out a home Trash and a volume Trash below a temporary folder. GoogleTest makes a new
// fixture object for each test, so no files carry over from one to the next.
class LeftoversScan : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in the set-up also keeps the test body from running.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give fixtures another owner";
        fs::create_directories(homeTrash());
        fs::create_directories(volumeTrash());
        // The home Trash stays root's, as created; only the volume's is handed to the test user.
        // The access test at the end relies on this difference.
        ASSERT_EQ(::chown(volumeTrash().c_str(), testUser, 0), 0);
    }

    std::string home() const { return folder.path() + "/Users/u"; }
    std::string homeTrash() const { return home() + "/.Trash"; }
    std::string volume() const { return folder.path() + "/Volumes/Disk"; }
    std::string volumeTrash() const { return volume() + "/.Trashes/4242"; }
    // Discovers anew on each call, so it reflects folders that a test has just removed or given to
    // another owner.
    std::vector<TrashLocator::Root> roots() const {
        return TrashLocator::discoverRoots(home(), {volume()}, testUser);
    }
    // Owned by the test user unless root should own it.
    void own(const std::string& path, bool byRoot = false) {
        // Changes the link itself, not its target. One test has a link to /usr in the Trash, and
        // following it would change the owner of the real folder.
        ASSERT_EQ(::lchown(path.c_str(), byRoot ? 0 : testUser, 0), 0) << path;
    }

    TemporaryFolder folder;
};

TEST_F(LeftoversScan, ListsTheHomeAndVolumeTrashesWithOriginsOwnersAndOrder) {
    writeFile(homeTrash() + "/report 2.pdf", 20000);
    own(homeTrash() + "/report 2.pdf");
    fs::create_directories(homeTrash() + "/Tool.app/Contents");
    writeFile(homeTrash() + "/Tool.app/Contents/Tool", 60000);
    own(homeTrash() + "/Tool.app", true);
    // Points at a directory, yet the row must show neither a directory nor a size, so the scan may
    // not follow it.
    fs::create_directory_symlink("/usr", homeTrash() + "/shortcut");
    own(homeTrash() + "/shortcut");
    // Recorded parents have no leading slash and are relative to the volume. For the home Trash
    // that gives /Users/u/Downloads, while Photos/2026 below ends up under the mounted volume's
    // path.
    writeDSStore(homeTrash(), DSStoreWriter::putBack("report 2.pdf", "Users/u/Downloads/", "report.pdf"));

    writeFile(volumeTrash() + "/Holiday.jpg", 40000);
    own(volumeTrash() + "/Holiday.jpg");
    writeFile(volumeTrash() + "/Tool.app", 1);  // same name as a history origin: not the home Trash
    own(volumeTrash() + "/Tool.app");
    writeDSStore(volumeTrash(), {DSStoreWriter::ustr("Holiday.jpg", "ptbL", "Photos/2026/")});

    // The real clock is needed because the files get their real times from the file system. A
    // fixed date would miss the history's time window and the reason Trashed today.
    const Date now = std::chrono::system_clock::now();
    const HistoryOriginMap history = {{"Tool.app", {home() + "/Applications/Tool.app", now}}};
    const auto state = LeftoversScanner::scan(history, roots(), now, home(), Calendar::current(), testUser);
    ASSERT_EQ(state.kind, LeftoversScanState::Kind::scanned);
    const auto& rows = state.result.rows;
    // Follows the sizes 60000, 40000, 20000 and 1, then the link without a size.
    ASSERT_EQ(namesOf(rows), (std::vector<std::string>{"Tool.app", "Holiday.jpg", "report 2.pdf", "Tool.app",
                                                       "shortcut"}));

    EXPECT_EQ(rows[0].path, homeTrash() + "/Tool.app");
    EXPECT_TRUE(rows[0].isDirectory);
    EXPECT_TRUE(rows[0].isRootOwned);
    // A lower bound, since the measured size can exceed the bytes written.
    EXPECT_GE(rows[0].sizeBytes.value_or(0), 60000);
    EXPECT_EQ(rows[0].originalLocation, home() + "/Applications");
    EXPECT_EQ(rows[0].triageReasons, (TriageReasons{"Application", "Trashed today"}));

    EXPECT_EQ(rows[1].originalLocation, volume() + "/Photos/2026");
    EXPECT_FALSE(rows[1].isRootOwned);
    EXPECT_EQ(rows[1].kindLabel, "Image");

    EXPECT_EQ(rows[2].originalLocation, "/Users/u/Downloads");
    EXPECT_EQ(rows[2].kindLabel, "Document");
    EXPECT_TRUE(rows[2].dateTrashed.has_value());

    EXPECT_EQ(rows[3].path, volumeTrash() + "/Tool.app");
    EXPECT_EQ(rows[3].originalLocation, std::nullopt);

    EXPECT_EQ(rows[4].sizeBytes, std::nullopt);
    EXPECT_FALSE(rows[4].isDirectory);
    EXPECT_EQ(rows[4].kindLabel, "Symlink");
    EXPECT_EQ(state.result.rootOwnedCount(), 1u);
}

// Several blocks of items, listed in whatever order the file system keeps: each row finds the folder
// recorded for its own name, one recorded for a name that differs only in its end included, and a row
// without a record finds none.
TEST_F(LeftoversScan, EveryItemOfAManyItemTrashFindsItsOwnRecordedFolder) {
    std::vector<DSStoreWriter::Record> records;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "item " + std::to_string(i);
        writeFile(homeTrash() + "/" + name, 1);
        // Every third item gets no record, so a row that picks up its neighbour's folder shows up
        // as an unexpected origin.
        if (i % 3 != 0)
            for (auto& record : DSStoreWriter::putBack(name, "Users/u/folder " + std::to_string(i % 7) + "/", name))
                records.push_back(std::move(record));
    }
    // No file has this name with its trailing space, and item 0 has no record of its own. Matching
    // by prefix or trimming the name would wrongly give item 0 this folder.
    records.push_back(DSStoreWriter::ustr("item 0 ", "ptbL", "Users/u/elsewhere/"));
    writeDSStore(homeTrash(), records);

    const auto state = LeftoversScanner::scan({}, roots(), Date{}, home(), utc);
    ASSERT_EQ(state.result.rows.size(), 300u);
    for (const auto& row : state.result.rows) {
        // Skips the five characters of the prefix to get the number back, from which the expected
        // folder is worked out again.
        const int i = std::stoi(row.name.str().substr(5));
        const auto expected = i % 3 != 0 ? std::optional<SharedText>("/Users/u/folder " + std::to_string(i % 7))
                                         : std::nullopt;
        EXPECT_EQ(row.originalLocation, expected) << row.name.view();
    }
}

TEST_F(LeftoversScan, ATrashHoldingOnlyItsDSStoreHasNoRows) {
    writeDSStore(homeTrash(), {});
    // The store file is itself in the folder but is not listed as an item.
    EXPECT_EQ(LeftoversScanner::scan({}, roots(), Date{}, home(), utc), LeftoversScanState::scanned({}));
}

TEST_F(LeftoversScan, AMalformedDSStoreOnlyLosesItsOrigins) {
    writeFile(homeTrash() + "/a.txt", 10);
    // The signature belongs after a four-byte word; at the very start it is not recognised. Losing
    // the records must not lose the row.
    std::ofstream(homeTrash() + "/.DS_Store") << "Bud1 but not really";
    EXPECT_TRUE(LeftoversScanner::loadPutBack(homeTrash(), "/").empty());
    // A missing store gives the same empty map as a damaged one, so callers need not tell them
    // apart.
    EXPECT_TRUE(LeftoversScanner::loadPutBack(volumeTrash(), volume()).empty());  // none there
    const auto state = LeftoversScanner::scan({}, roots(), Date{}, home(), utc);
    ASSERT_EQ(state.result.rows.size(), 1u);
    EXPECT_EQ(state.result.rows[0].originalLocation, std::nullopt);
}

TEST_F(LeftoversScan, ADSStoreLargerThanSixteenMebibytesStillGivesItsOrigins) {
    writeFile(homeTrash() + "/a.txt", 10);
    // Padding that no node refers to makes the file large without more records.
    DSStoreBuilder builder;
    const auto records = DSStoreWriter::putBack("a.txt", "Users/u/Documents/", "a.txt");
    std::string entries;
    for (const auto& record : records) entries += DSStoreWriter::encode(record);
    const auto leaf = builder.addBlock(DSStoreBuilder::node(0, static_cast<std::uint32_t>(records.size()), entries));
    // Blocks take sizes in powers of two, so 9 MiB occupy 16 MiB, and the rest of the file lifts
    // the total above that.
    builder.addBlock(std::string(9 * 1024 * 1024, '\0'));
    builder.addTableOfContentsEntry("DSDB", builder.addBlock(DSStoreBuilder::treeHeader(leaf, 0, 2, 1)));
    std::ofstream(homeTrash() + "/.DS_Store", std::ios::binary) << builder.build();

    const auto putBack = LeftoversScanner::loadPutBack(homeTrash(), "/");
    // The location and the name are two records for the same file and merge into one entry.
    ASSERT_EQ(putBack.size(), 1u);
    EXPECT_EQ(putBack.at("a.txt").originalParent, "/Users/u/Documents");
}

TEST_F(LeftoversScan, AFifoInPlaceOfTheDSStoreDoesNotBlockTheScan) {
    writeFile(homeTrash() + "/a.txt", 10);
    // Opening a FIFO for reading normally waits until someone opens it for writing, which never
    // happens here.
    ASSERT_EQ(::mkfifo((homeTrash() + "/.DS_Store").c_str(), 0644), 0);
    const auto rootsNow = roots();
    const int rows = runInChild([&] {
        ::alarm(60);  // a blocked open ends the child instead of the test run
        return static_cast<int>(LeftoversScanner::scan({}, rootsNow, Date{}, home(), utc).result.rows.size());
    });
    // The ordinary file is still listed, and the FIFO under the store's name is not a row.
    EXPECT_EQ(rows, 1);
}

TEST_F(LeftoversScan, NeedsTheHomeTrashFirstUnlessThereIsNoneYet) {
    // No roots at all is reported as denied access, not as an empty Trash. The next case shows
    // that a volume alone does not make up for the missing home Trash.
    EXPECT_EQ(LeftoversScanner::scan({}, {}, Date{}, home(), utc), LeftoversScanState::accessDenied());
    const std::vector<TrashLocator::Root> volumeOnly = {{volumeTrash(), volume(), false}};
    EXPECT_EQ(LeftoversScanner::scan({}, volumeOnly, Date{}, home(), utc), LeftoversScanState::accessDenied());

    // A fresh home: no Trash folder until the first move. That is an empty Trash, and the volumes still count.
    fs::remove(homeTrash());
    // The roots are discovered again after the removal. The same absence that was denied above is
    // accepted here because the home folder really has no Trash.
    EXPECT_EQ(LeftoversScanner::scan({}, roots(), Date{}, home(), utc), LeftoversScanState::scanned({}));
    writeFile(volumeTrash() + "/b.txt", 10);
    EXPECT_EQ(namesOf(LeftoversScanner::scan({}, roots(), Date{}, home(), utc).result.rows),
              std::vector<std::string>{"b.txt"});
    EXPECT_FALSE(fs::exists(homeTrash()));  // looking makes no folder
}

TEST_F(LeftoversScan, AnUnreadableHomeTrashDeniesAccessAndAnUnreadableVolumeTrashIsSkipped) {
    writeFile(homeTrash() + "/a.txt", 10);
    writeFile(volumeTrash() + "/b.txt", 10);
    // Opens the way down to both Trash folders, so a refusal comes from the Trash folder's own
    // mode and not from a folder above it.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    for (const std::string& path : {std::string(folder.path() + "/Users"), home(), volume(), volume() + "/.Trashes"})
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    // Taken while still root; the child then meets the permissions during the scan itself and not
    // during discovery.
    const auto rootsNow = roots();
    // Runs in a child because dropped privileges cannot be regained for the remaining tests. The
    // exit value is 2 if dropping failed, 10 for denied access, and otherwise the number of rows.
    const auto scanAs = [&](uid_t user) {
        return runInChild([&] {
            if (!dropPrivilegesTo(user, user)) return 2;
            const auto state = LeftoversScanner::scan({}, rootsNow, Date{}, home(), utc);
            if (state == LeftoversScanState::accessDenied()) return 10;
            return static_cast<int>(state.result.rows.size());
        });
    };
    // With mode 0700 on both folders the owner alone decides who can read them, root aside.
    ASSERT_EQ(::chmod(homeTrash().c_str(), 0700), 0);
    ASSERT_EQ(::chmod(volumeTrash().c_str(), 0700), 0);  // owned by the test user
    const int asTestUser = scanAs(testUser);
    if (asTestUser == 2) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(asTestUser, 10);  // the home Trash belongs to root here

    // Swaps the owners: the test user can now read the home Trash but not the volume's, which is
    // passed over without turning the result into a denial.
    ASSERT_EQ(::chown(homeTrash().c_str(), testUser, 0), 0);
    ASSERT_EQ(::chown(volumeTrash().c_str(), 0, 0), 0);
    EXPECT_EQ(scanAs(testUser), 1);  // only the home Trash's row
}

}  // namespace
}  // namespace corvanta
