/*
 * Exercises HistoryStore on real files in temporary folders, often opening a second store on the
 * same path to see what reached the disk. Much of it concerns saves that fail: an appended record
 * then stays in memory as unsaved and goes out with a later save, while other changes are undone.
 * Stores and forked processes also share one file, guarded by a .history.lock file beside
 * history.json. Fixed ids and times keep expected orders exact, and checks that give up privileges
 * or descriptors run in a child process, so the test process keeps its own.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>

#include "kit/history/HistoryStore.h"
#include "kit/removal/TrashDestination.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Uuid.h"
#include "testing/ChildProcess.h"
#include "testing/FixtureFiles.h"
#include "testing/LockHolder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// Counts from 1970, so at(1000) is written to the file as 1970-01-01T00:16:40Z.
Date at(std::int64_t seconds) { return Date(std::chrono::seconds(seconds)); }

// Records built here differ in id and creation time alone, so a test can compare whole records.
// Each already holds one succeeded operation, for Tool.app, which is why the merge tests find that
// name first.
UninstallRecord record(std::string id, Date createdAt) {
    const AppIdentity identity{.name = "Tool", .bundleIdentifier = "com.example.tool"};
    return UninstallRecord{
        .id = std::move(id),
        .createdAt = createdAt,
        .identity = identity,
        .preRemovalSnapshot = AnalysisSnapshot{.id = "11111111-2222-4333-8444-555555555555",
                                               .createdAt = at(1714564740),
                                               .appURL = FileURL::directory("/Applications/Tool.app"),
                                               .identity = identity,
                                               .isApplicationRunning = false,
                                               .findings = {}},
        .operations = {TrashOperation{.id = "66666666-7777-4888-9999-AAAAAAAAAAAA",
                                      .originalURL = FileURL::directory("/Applications/Tool.app"),
                                      .trashedURL = FileURL::directory("/Users/me/.Trash/Tool.app"),
                                      .succeeded = true,
                                      .errorDescription = std::nullopt,
                                      .failureReason = std::nullopt}},
        .postRemovalSnapshot = std::nullopt,
        .backgroundServiceOperations = std::vector<BackgroundServiceOperation>{},
        .followUpSnapshot = std::nullopt};
}

constexpr char idA[] = "AAAAAAAA-0000-4000-8000-000000000001";
constexpr char idB[] = "BBBBBBBB-0000-4000-8000-000000000002";
constexpr char idC[] = "CCCCCCCC-0000-4000-8000-000000000003";

std::vector<std::string> idsOf(const std::vector<UninstallRecord>& records) {
    std::vector<std::string> ids;
    for (const auto& r : records) ids.push_back(r.id);
    return ids;
}

// What a rewrite would change: the file's inode (atomic replacement) and its bytes.
struct FileState {
    ino_t inode = 0;
    std::string bytes;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// A file that cannot be examined gives the default state, inode 0 and no bytes, so a file that
// vanished compares unequal to its earlier state.
FileState stateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, readFile(path, 1 << 20).valueOr("")};
}

// A directory iterator promises no order, and tests pick entries by position. Sorted,
// ".history.lock" precedes "history.json", which precedes any name that extends it.
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The paths repeat the place where a store built without a path looks when HOME is the temporary
// folder. googletest builds a new fixture for each test, so no history carries over.
class HistoryStoreTest : public ::testing::Test {
protected:
    std::string folderPath() const { return folder.path() + "/Library/Application Support/Corvanta"; }
    std::string historyPath() const { return folderPath() + "/history.json"; }
    FileURL historyURL() const { return FileURL::file(historyPath()); }
    // Writes the file without going through a store, so the test decides the order of the records
    // in it and no lock file appears.
    void writeHistory(const std::vector<UninstallRecord>& records) const {
        fixture::writeFile(historyPath(), Json(records).dump());
    }

    TemporaryFolder folder;
};

TEST_F(HistoryStoreTest, AMissingFileIsAnEmptyHistoryAndNothingIsCreated) {
    // HOME has to change before the store is built, because a store given no path finds its file
    // under it.
    ScopedEnvironment home("HOME", folder.path());
    const HistoryStore store;
    EXPECT_EQ(store.fileURL(), historyURL());
    EXPECT_TRUE(store.records().empty());
    // Loading leaves neither the Library folder nor a lock file behind.
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(HistoryStoreTest, WritesPrettyPrintedSortedKeysAndWholeSeconds) {
    HistoryStore store(historyURL());
    EXPECT_TRUE(store.append(record("D9E8F7A6-B5C4-4D3E-A2F1-0123456789AB", at(1714564800) + std::chrono::milliseconds(750))));

    // Compared byte for byte. Parts that hold nullopt, such as postRemovalSnapshot, are left out,
    // while the empty list of background service operations is written as [].
    EXPECT_EQ(readFile(historyPath(), 1 << 20).valueOr(""), R"([
  {
    "backgroundServiceOperations": [],
    "createdAt": "2024-05-01T12:00:00Z",
    "id": "D9E8F7A6-B5C4-4D3E-A2F1-0123456789AB",
    "identity": {
      "bundleIdentifier": "com.example.tool",
      "name": "Tool",
      "packageReceipts": []
    },
    "operations": [
      {
        "id": "66666666-7777-4888-9999-AAAAAAAAAAAA",
        "originalURL": "file:///Applications/Tool.app/",
        "succeeded": true,
        "trashedURL": "file:///Users/me/.Trash/Tool.app/"
      }
    ],
    "preRemovalSnapshot": {
      "appURL": "file:///Applications/Tool.app/",
      "createdAt": "2024-05-01T11:59:00Z",
      "findings": [],
      "id": "11111111-2222-4333-8444-555555555555",
      "identity": {
        "bundleIdentifier": "com.example.tool",
        "name": "Tool",
        "packageReceipts": []
      },
      "isApplicationRunning": false
    }
  }
])");
    const HistoryStore reloaded(historyURL());
    ASSERT_EQ(reloaded.records().size(), 1u);
    // The 750 milliseconds are cut off, not rounded: rounding would have given 12:00:01.
    EXPECT_EQ(reloaded.records()[0].createdAt, at(1714564800));
}

TEST_F(HistoryStoreTest, LoadsNewestFirstAndAppendPutsTheRecordFirstUntilTheNextLoad) {
    // Written oldest first, so the order seen below comes from loading and not from the file.
    writeHistory({record(idA, at(1000)), record(idC, at(3000))});
    HistoryStore store(historyURL());
    EXPECT_EQ(idsOf(store.records()), (std::vector<std::string>{idC, idA}));

    EXPECT_TRUE(store.append(record(idB, at(2000))));
    // By date idB belongs between the other two (2000 lies between 1000 and 3000), yet append puts
    // it in front; the fresh store on the next line sorts it into place.
    EXPECT_EQ(idsOf(store.records()), (std::vector<std::string>{idB, idC, idA}));
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), (std::vector<std::string>{idC, idB, idA}));
}

TEST_F(HistoryStoreTest, DatesBeyondTheClocksRangeLoadSaturated) {
    std::string text = Json(std::vector<UninstallRecord>{record(idA, at(1000)), record(idB, at(2000))}).dump();
    // The two texts replaced are the creation times at(1000) and at(2000). The snapshots inside
    // the records carry a 2024 date and stay as they are.
    text = std::regex_replace(text, std::regex("1970-01-01T00:16:40Z"), "9999-12-31T23:59:59Z");
    text = std::regex_replace(text, std::regex("1970-01-01T00:33:20Z"), "0001-01-01T00:00:00Z");
    fixture::writeFile(historyPath(), text);

    const HistoryStore store(historyURL());
    // idA was the older record and now comes first, so the saturated dates still sort correctly.
    ASSERT_EQ(idsOf(store.records()), (std::vector<std::string>{idA, idB}));
    // A 64-bit count of nanoseconds reaches from about 1677 to 2262. The two bounds lie just
    // inside that range, so a far date that wrapped around instead of saturating would be likely
    // to fail here.
    EXPECT_GT(store.records()[0].createdAt, *parseISO8601("2261-01-01T00:00:00Z"));
    EXPECT_LT(store.records()[1].createdAt, *parseISO8601("1679-01-01T00:00:00Z"));
}

TEST_F(HistoryStoreTest, ChangesThatMatchNothingDoNotTouchTheFile) {
    writeHistory({record(idA, at(1000))});
    HistoryStore store(historyURL());
    int notifications = 0;
    store.setObserver([&](const std::vector<UninstallRecord>&) { ++notifications; });
    const FileState before = stateOf(historyPath());

    store.deleteRecord(idB);
    // The snapshot is a valid one; the refusal comes from idB not being in the history.
    EXPECT_FALSE(store.setFollowUp(idB, record(idB, at(1)).preRemovalSnapshot));

    EXPECT_EQ(stateOf(historyPath()), before);
    EXPECT_EQ(notifications, 0);

    HistoryStore empty(FileURL::file(folder.path() + "/other/history.json"));
    // Clearing a history that has no file creates neither the file nor its folder.
    empty.clear();
    EXPECT_FALSE(itemExists(FileURL::file(folder.path() + "/other")));
}

TEST_F(HistoryStoreTest, DeleteClearAndFollowUpSaveAndNotify) {
    HistoryStore store(historyURL());
    std::vector<std::vector<std::string>> seen;
    store.setObserver([&](const std::vector<UninstallRecord>& records) { seen.push_back(idsOf(records)); });
    ASSERT_TRUE(store.append(record(idA, at(1000))));
    ASSERT_TRUE(store.append(record(idB, at(2000))));

    // Borrows a ready-made snapshot and gives it an id of its own, so that it cannot be mistaken
    // for the one taken before removal.
    AnalysisSnapshot followUp = record(idA, at(1)).preRemovalSnapshot;
    followUp.id = idC;
    EXPECT_TRUE(store.setFollowUp(idA, followUp));
    // A fresh store sorts by date, so idA, the older record, is at position 1.
    EXPECT_EQ(HistoryStore(historyURL()).records().at(1).followUpSnapshot, followUp);

    store.deleteRecord(idB);
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), std::vector<std::string>{idA});
    store.clear();
    // Clearing leaves a file with an empty array rather than no file.
    EXPECT_EQ(readFile(historyPath(), 64).valueOr("?"), "[]");

    // One entry for each change, in order: append idA, append idB, the follow-up (which leaves the
    // ids alone), delete idB, clear.
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{idA}, {idB, idA}, {idB, idA}, {idA}, {}}));
}

TEST_F(HistoryStoreTest, WhenTheFolderCannotBeCreatedAppendKeepsTheRecordInMemoryOnly) {
    // A plain file at the folder's path makes creating the folder fail, whatever user runs the
    // test.
    fixture::writeFile(folderPath(), "a plain file where the folder should be");
    HistoryStore store(historyURL());
    EXPECT_FALSE(store.append(record(idA, at(1000))));
    EXPECT_FALSE(store.append(record(idB, at(2000))));
    EXPECT_EQ(idsOf(store.records()), (std::vector<std::string>{idB, idA}));
    EXPECT_FALSE(store.setFollowUp(idA, record(idC, at(1)).preRemovalSnapshot));
    // The follow-up was put back too: position 1 is idA, which stays in memory without it.
    EXPECT_FALSE(store.records()[1].followUpSnapshot);
    store.deleteRecord(idA);
    store.clear();
    // Deleting and clearing need a save to take effect; as none succeeds, both unsaved records are
    // still there.
    EXPECT_EQ(idsOf(store.records()), (std::vector<std::string>{idB, idA}));
}

TEST_F(HistoryStoreTest, AnUnreadableFileIsSetAsideOnceBeforeItIsReplaced) {
    // The second case cuts the closing bracket off this valid array and adds an element whose id
    // is a number. One such element makes the whole file unreadable, so even the good record
    // beside it is not loaded.
    const std::string valid = Json(std::vector<UninstallRecord>{record(idA, at(1000))}).dump();
    const struct {
        const char* label;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"not JSON", [](const std::string& path) { fixture::writeFile(path, "{ not json"); }},
         {"one malformed element",
          [&](const std::string& path) { fixture::writeFile(path, valid.substr(0, valid.size() - 1) + ",{\"id\":1}]"); }},
        {"an object instead of an array", [](const std::string& path) { fixture::writeFile(path, "{}"); }},
        {"a folder in its place", [](const std::string& path) { fixture::writeFile(path + "/inside", "x"); }},
    };
    // The name ends in a UTC time, as in history.json.unreadable-20240501T120000Z.
    const std::regex asideName(R"(history\.json\.unreadable-\d{8}T\d{6}Z)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each case, so that the entry count below covers one case alone.
        TemporaryFolder scratch;
        const std::string path = scratch.path() + "/history.json";
        c.make(path);
        const std::vector<std::string> original = scratch.entries();

        HistoryStore store(FileURL::file(path));
        EXPECT_TRUE(store.records().empty());
        EXPECT_EQ(scratch.entries(), original);  // reading changes nothing

        EXPECT_TRUE(store.append(record(idB, at(2000))));
        EXPECT_TRUE(store.append(record(idC, at(3000))));

        const auto entries = scratch.entries();
        // Two appends but three entries: the lock, the new history and one file set aside. Setting
        // aside again at the second append would make a fourth.
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0], ".history.lock");
        EXPECT_EQ(entries[1], "history.json");
        EXPECT_TRUE(std::regex_match(entries[2], asideName)) << entries[2];
        EXPECT_EQ(idsOf(HistoryStore(FileURL::file(path)).records()), (std::vector<std::string>{idC, idB}));
    }
}

TEST_F(HistoryStoreTest, AFailedSaveUndoesTheChangeInMemoryAndKeepsUnsavedRecords) {
    writeHistory({record(idA, at(1000))});
    // Mode 0755 lets another user pass through the folders and read the history, but not create or
    // replace anything in them.
    for (const std::string& path : {folder.path(), folder.path() + "/Library", folder.path() + "/Library/Application Support",
                                    folderPath()})
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    const FileState before = stateOf(historyPath());
    const std::string path = historyPath();

    // The file stays readable but the folder is not writable for an unprivileged user.
    const int status = runInChild([&] {
        // Privileges given up cannot be had back, so this happens in a child. The special result
        // tells the parent to skip, as none of the checks has run.
        if (!dropPrivilegesTo(65534, 65534)) return childCannotSetUp;
        HistoryStore store(FileURL::file(path));
        int notifications = 0;
        store.setObserver([&](const std::vector<UninstallRecord>&) { ++notifications; });
        // Each check that fails sets its own bit, and the child returns the sum: 10, for instance,
        // means that the checks for 2 and 8 failed. All six together make 63, which fits in an
        // exit status.
        int faults = 0;
        if (store.records().size() != 1) faults |= 1;
        if (store.append(record(idB, at(2000)))) faults |= 2;
        store.deleteRecord(idA);
        store.clear();
        if (store.setFollowUp(idA, record(idC, at(1)).preRemovalSnapshot)) faults |= 4;
        if (idsOf(store.records()) != std::vector<std::string>{idB, idA}) faults |= 8;
        if (store.records()[1].followUpSnapshot) faults |= 16;
        // The append alone notifies, since its record stays in memory; the delete, the clear and
        // the follow-up change nothing.
        if (notifications != 1) faults |= 32;
        return faults;
    });
    if (status == childCannotSetUp) GTEST_SKIP() << "cannot drop privileges to uid 65534 here";
    EXPECT_EQ(status, 0);
    // The parent looks for itself: same inode and same bytes mean that the file was neither
    // replaced nor rewritten.
    EXPECT_EQ(stateOf(historyPath()), before);
}

TEST_F(HistoryStoreTest, StoresOnOneFileKeepEachOthersRecordsAndNeverAddAnIdTwice) {
    HistoryStore first(historyURL());
    HistoryStore second(historyURL());
    constexpr char idD[] = "DDDDDDDD-0000-4000-8000-000000000004";
    constexpr char idE[] = "EEEEEEEE-0000-4000-8000-000000000005";

    ASSERT_TRUE(first.append(record(idA, at(1000))));
    ASSERT_TRUE(second.append(record(idB, at(2000))));
    ASSERT_TRUE(first.append(record(idC, at(3000))));
    // The first store never added idB. It has it because a save takes in what the other store
    // wrote meanwhile.
    EXPECT_EQ(idsOf(first.records()), (std::vector<std::string>{idC, idB, idA}));

    second.deleteRecord(idA);
    ASSERT_TRUE(second.append(record(idD, at(4000))));
    // A record whose id is in the file already counts as saved: the result is true, and idC
    // appears once below.
    EXPECT_TRUE(second.append(record(idC, at(3000)))) << "already saved";
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), (std::vector<std::string>{idD, idC, idB}));

    // A follow-up of a record the other store deleted stores nothing.
    second.deleteRecord(idB);
    EXPECT_FALSE(first.setFollowUp(idB, record(idB, at(1)).preRemovalSnapshot));
    // Clearing removes what this store showed; a record it never saw stays.
    ASSERT_TRUE(second.append(record(idE, at(5000))));
    // The file holds idE, idD and idC here. This store has not yet seen the first two, so idC is
    // the one that goes.
    first.clear();
    EXPECT_EQ(idsOf(first.records()), (std::vector<std::string>{idE, idD}));
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), (std::vector<std::string>{idE, idD}));
}

TEST_F(HistoryStoreTest, ProcessesAppendingAtOnceLoseNoRecord) {
    constexpr int processes = 4;
    constexpr int appends = 25;
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The window's worker retries a save that timed out; here the store simply waits.
            HistoryStore store(historyURL(), std::chrono::minutes(2));
            // Each way out of the loop ends in _exit, which runs no destructors, so a child cannot
            // remove the temporary folder that the others still use.
            for (int index = 0; index < appends; ++index) {
                // Every process uses the times 0 to 24, so records share dates across processes
                // and the generated ids alone tell them apart.
                if (!store.append(record(makeUuidString(), at(index)))) ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto ids = idsOf(HistoryStore(historyURL()).records());
    // 4 processes with 25 appends each make 100. A save that wrote over another process's record
    // would leave fewer, and the set below finds any id written twice.
    EXPECT_EQ(ids.size(), std::size_t{processes * appends});
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(HistoryStoreTest, ARecordWhoseSaveFailedIsWrittenByTheNextSaveThatSucceeds) {
    fixture::writeFile(folderPath(), "a plain file where the folder should be");
    HistoryStore store(historyURL());
    EXPECT_FALSE(store.append(record(idA, at(1000))));
    EXPECT_TRUE(store.isUnsaved(idA));
    // Still false, because the record has not reached the disk; trying again does not add a second
    // copy.
    EXPECT_FALSE(store.append(record(idA, at(1000))));
    EXPECT_EQ(store.records().size(), 1u) << "the same record is held once";

    // With the plain file gone, the next save can create the folder.
    ASSERT_EQ(::unlink(folderPath().c_str()), 0);
    EXPECT_TRUE(store.append(record(idB, at(2000))));

    EXPECT_FALSE(store.isUnsaved(idA));
    // One append wrote both records: idA went out along with idB.
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), (std::vector<std::string>{idB, idA}));
}

// Changes the file in place, the same size, as no store writes it; with its modification time put
// back when `sameTime`. The name "Tool" becomes "Toot".
void changeInPlace(const std::string& path, bool sameTime) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string text = readFile(path, 1 << 20).value();
    const auto at = text.find("\"Tool\"");
    ASSERT_NE(at, std::string::npos);
    // The match starts at the quotation mark, so offset 4 is the "l" of Tool. Keys are sorted,
    // which makes the first match the name in the record's own identity and not the one in its
    // snapshot.
    text[at + 4] = 't';
    // Opened without truncation and written from offset 0, so the inode and the size stay the same
    // and the modification time alone can give the change away.
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::pwrite(fd.get(), text.data(), text.size(), 0), ssize_t(text.size()));
    const timespec times[2] = {before.st_atim, sameTime ? before.st_mtim : timespec{before.st_mtim.tv_sec + 5, 0}};
    // The times are set after the write, because writing changes the modification time itself.
    ASSERT_EQ(::futimens(fd.get(), times), 0);
}

// What this store last wrote is held in memory: a save reads the file again only when it is not
// that file any more (replaced, grown or shrunk, or written at another time).
TEST_F(HistoryStoreTest, ASaveDecodesTheFileAgainOnlyWhenItIsNotTheOneThisStoreLastWrote) {
    for (const bool sameTime : {true, false}) {
        // Each pass starts without a file; otherwise the second would find the records of the
        // first.
        fs::remove_all(folderPath());
        HistoryStore store(historyURL());
        ASSERT_TRUE(store.append(record(idA, at(1000))));
        changeInPlace(historyPath(), sameTime);
        ASSERT_TRUE(store.append(record(idB, at(2000))));
        const HistoryStore reloaded(historyURL());
        ASSERT_EQ(idsOf(reloaded.records()), (std::vector<std::string>{idB, idA}));
        // With the time put back the store takes the file for its own and writes "Tool" again from
        // memory. With a time 5 seconds later it decodes the file first, and so keeps "Toot".
        EXPECT_EQ(reloaded.records()[1].identity.name, sameTime ? "Tool" : "Toot") << sameTime;
    }
    // Replaced by another store: read again, so that its record is kept.
    HistoryStore store(historyURL());
    // The temporary store replaces the file after the store above has loaded it. The delete has to
    // take in idC before it writes, or that record would be lost.
    ASSERT_TRUE(HistoryStore(historyURL()).append(record(idC, at(3000))));
    store.deleteRecords({idA});
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), (std::vector<std::string>{idC, idB}));
}

// A record of idA naming what was judged moved so far: the bundle and the named items.
UninstallRecord judgedSoFar(const std::vector<std::string>& items) {
    UninstallRecord judged = record(idA, at(1000));
    for (const auto& item : items) {
        const FileURL url = FileURL::file("/Users/me/Library/Preferences/" + item);
        // Ids are new on every call, so a merge that knew items by operation id would add
        // "a.plist" again each time. The address of the item is what stays the same.
        judged.operations.push_back(TrashOperation{.id = makeUuidString(),
                                                   .originalURL = url,
                                                   .trashedURL = FileURL::file("/Users/me/.Trash/" + item),
                                                   .succeeded = true,
                                                   .errorDescription = std::nullopt,
                                                   .failureReason = std::nullopt});
        FileFinding finding;
        finding.id = makeUuidString();
        finding.url = url;
        // Each named item gets one operation and one finding. The bundle's operation, already in
        // the record, has no finding.
        judged.preRemovalSnapshot.findings.push_back(finding);
    }
    return judged;
}

std::vector<std::string> originsOf(const UninstallRecord& record) {
    std::vector<std::string> origins;
    for (const auto& operation : record.operations) origins.push_back(operation.originalURL.lastPathComponent());
    return origins;
}

TEST_F(HistoryStoreTest, MergeAddsARecordOnceThenGrowsItByTheItemsItDoesNotNameYet) {
    HistoryStore store(historyURL());
    HistoryStore other(historyURL());  // loaded before the record was there
    EXPECT_TRUE(store.merge(judgedSoFar({"a.plist"})));
    // This store loaded an empty history, yet its merge finds the record in the file and adds just
    // "b.plist".
    EXPECT_TRUE(other.merge(judgedSoFar({"a.plist", "b.plist"})));
    // Items already named keep their places whatever order they are given in, so "c.plist" alone
    // goes to the end.
    EXPECT_TRUE(store.merge(judgedSoFar({"b.plist", "a.plist", "c.plist"})));
    // Nothing new to add is still a success.
    EXPECT_TRUE(store.merge(judgedSoFar({"c.plist"})));

    const HistoryStore reloaded(historyURL());
    ASSERT_EQ(reloaded.records().size(), 1u);
    EXPECT_EQ(originsOf(reloaded.records()[0]), (std::vector<std::string>{"Tool.app", "a.plist", "b.plist", "c.plist"}));
    // Three findings against four operations, as the bundle has an operation alone.
    EXPECT_EQ(reloaded.records()[0].preRemovalSnapshot.findings.size(), 3u);
    EXPECT_EQ(store.records(), reloaded.records());
}

TEST_F(HistoryStoreTest, AMergeWhoseSaveFailedGrowsOnlyARecordHeldInMemory) {
    writeHistory({record(idB, at(2000))});
    // The history's lock cannot be taken while a folder stands in the lock file's place.
    const std::string lockPath = folderPath() + "/.history.lock";
    fs::create_directories(lockPath);
    HistoryStore store(historyURL());

    EXPECT_FALSE(store.merge(judgedSoFar({"a.plist"})));
    EXPECT_TRUE(store.isUnsaved(idA));
    // The record is unsaved, so there is no copy in the file to disagree with, and it takes
    // "b.plist" in memory.
    EXPECT_FALSE(store.merge(judgedSoFar({"b.plist"})));
    EXPECT_TRUE(store.isUnsaved(idA));
    ASSERT_EQ(store.records().size(), 2u);
    // idA comes first although it is older than idB: it was added after loading, and no load has
    // sorted it since.
    EXPECT_EQ(originsOf(store.records()[0]), (std::vector<std::string>{"Tool.app", "a.plist", "b.plist"}));

    // Pointing the one operation elsewhere makes it an item that the saved record does not name,
    // so a merge that went through would leave two operations.
    UninstallRecord grownB = record(idB, at(2000));
    grownB.operations[0].originalURL = FileURL::file("/elsewhere");
    EXPECT_FALSE(store.merge(grownB));
    EXPECT_FALSE(store.isUnsaved(idB)) << "a record in the file stays as it was";
    EXPECT_EQ(store.records()[1].operations.size(), 1u);

    fs::remove(lockPath);
    // The save for idC also writes idA with the items gathered over both failed merges.
    EXPECT_TRUE(store.append(record(idC, at(3000))));
    EXPECT_FALSE(store.isUnsaved(idA));
    const HistoryStore reloaded(historyURL());
    EXPECT_EQ(idsOf(reloaded.records()), (std::vector<std::string>{idC, idB, idA}));
    EXPECT_EQ(originsOf(reloaded.records()[2]), (std::vector<std::string>{"Tool.app", "a.plist", "b.plist"}));
}

TEST_F(HistoryStoreTest, ASaveWaitsForABusyLockOnlySoLongAndTheRecordWaitsInMemory) {
    writeHistory({record(idA, at(1000))});
    // 20 milliseconds to wait for the lock, so the saves below give up soon instead of holding up
    // the test.
    HistoryStore store(historyURL(), std::chrono::milliseconds(20));
    LockHolder other(folderPath() + "/.history.lock");
    ASSERT_TRUE(other.held());

    EXPECT_FALSE(store.append(record(idB, at(2000))));
    EXPECT_TRUE(store.isUnsaved(idB));
    store.deleteRecord(idA);
    EXPECT_FALSE(store.saveUnsaved());
    // The two failures differ: the appended record stays, waiting to be saved, while the deletion
    // is undone and idA returns.
    EXPECT_EQ(idsOf(store.records()), (std::vector<std::string>{idB, idA}));
    // Loading works while the lock is held elsewhere; it is the saves that fail.
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), std::vector<std::string>{idA});

    other.release();
    // Writes idB alone. The failed deletion is not remembered, so idA is still in the file
    // afterwards.
    EXPECT_TRUE(store.saveUnsaved());
    EXPECT_FALSE(store.isUnsaved(idB));
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), (std::vector<std::string>{idB, idA}));
}

// Out of descriptors (or not allowed to read it), the file may still be a good history: it stays
// where it is, is never written over, and its records join the ones added meanwhile once it reads.
TEST_F(HistoryStoreTest, AFileThatCannotBeReadIsLeftInPlaceAndNeverWrittenOver) {
    writeHistory({record(idA, at(1000))});
    const std::string path = historyPath();

    const int outOfDescriptors = runInChild([&] {
        // The undefined-behaviour checker opens a pipe the first time it meets a dynamic type: met here.
        (void)HistoryStore{FileURL::file(path)}.records();
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return childCannotSetUp;
        // Only the soft limit drops. The hard limit stays, so the child may raise the soft one
        // again later.
        const rlimit few{64, limit.rlim_max};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0) return childCannotSetUp;
        // Duplicates descriptor 0 until none is left. The copies are not closed, so every open
        // that follows fails until the limit goes up.
        while (::dup(0) >= 0) {
        }
        // Makes sure that the loop ended for want of descriptors and not for another reason, such
        // as descriptor 0 being closed.
        if (errno != EMFILE) return childCannotSetUp;
        int faults = 0;
        HistoryStore store{FileURL::file(path)};
        // The two flags keep two cases apart: a file that could not be opened, which stays where
        // it is, and one that was read but made no sense, which gets set aside.
        if (!store.couldNotReadFile() || store.foundUnreadableFile() || !store.records().empty()) faults |= 1;
        if (store.append(record(idB, at(2000)))) faults |= 2;
        // Still no descriptor to be had, so reloading fails as well; idB has to survive this in
        // memory.
        if (store.reload()) faults |= 4;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return childCannotSetUp;
        // With the limit back, reloading brings idA from the file and keeps the unsaved idB beside
        // it, newest first.
        if (!store.reload() || idsOf(store.records()) != std::vector<std::string>{idB, idA}) faults |= 8;
        if (!store.saveUnsaved()) faults |= 16;
        return faults;
    });
    EXPECT_EQ(outOfDescriptors, 0);
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), (std::vector<std::string>{idB, idA}));
    // The lock file and the history are all there is: a third name would be a good history set
    // aside by mistake.
    EXPECT_EQ(entriesOf(folderPath()), (std::vector<std::string>{".history.lock", "history.json"})) << "nothing set aside";

    writeHistory({record(idA, at(1000))});
    // Anyone may write in these folders, so the other user could take the lock and replace the
    // file. What stops the save is thus the file itself, which mode 0600 keeps that user from
    // reading.
    for (const std::string& each : {folder.path(), folder.path() + "/Library", folder.path() + "/Library/Application Support",
                                    folderPath()})
        ASSERT_EQ(::chmod(each.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    const FileState readableByRootOnly = stateOf(historyPath());
    const int notAllowed = runInChild([&] {
        if (!dropPrivilegesTo(65534, 65534)) return childCannotSetUp;
        HistoryStore store{FileURL::file(path)};
        int faults = 0;
        if (!store.couldNotReadFile() || store.foundUnreadableFile()) faults |= 1;
        if (store.append(record(idB, at(2000)))) faults |= 2;
        return faults;
    });
    // Has to come before the comparisons, because a child that could not change user has tested
    // nothing.
    if (notAllowed == childCannotSetUp) GTEST_SKIP() << "cannot drop privileges to uid 65534 here";
    EXPECT_EQ(notAllowed, 0);
    EXPECT_EQ(stateOf(historyPath()), readableByRootOnly);
    EXPECT_EQ(entriesOf(folderPath()), (std::vector<std::string>{".history.lock", "history.json"}));
}

// A plain value counts 0 and an array or object one more than its deepest child, so [] is 1 and
// [{"a": 1}] is 2. It calls itself once for each level, which suits the shallow files written
// here.
std::size_t depthOf(const Json& value) {
    std::size_t deepest = 0;
    if (value.is_array() || value.is_object()) {
        for (const auto& child : value) deepest = std::max(deepest, depthOf(child));
        return deepest + 1;
    }
    return 0;
}

// Our deepest file: a history whose record carries every optional part, findings with evidence and
// identities in all three snapshots. It nests 7 levels; the reader's cap leaves room many times over.
TEST_F(HistoryStoreTest, TheDeepestRecordWeWriteLoadsWellWithinTheNestingCap) {
    // The seven levels are the history array, the record, a snapshot, its list of findings, a
    // finding, its list of evidence and one piece of evidence.
    UninstallRecord full = record(idA, at(1000));
    full.identity.backgroundServiceIdentifiers = std::vector<std::string>{"com.example.tool.agent"};
    full.identity.applicationGroups = std::vector<std::string>{"group.com.example"};
    full.identity.packageReceipts = {"com.example.tool.pkg"};
    FileFinding finding;
    finding.id = idB;
    finding.url = FileURL::file("/Users/me/Library/Preferences/com.example.tool.plist");
    finding.evidence = {MatchEvidence{idC, EvidenceKind::location, "The name matches.", 40}};
    finding.byteCount = 1;
    finding.modifiedAt = at(900);
    finding.displayName = "Tool preferences";
    finding.diskIdentity = DiskIdentity{1, 2, 0100000};
    full.preRemovalSnapshot.findings = {finding};
    full.postRemovalSnapshot = full.preRemovalSnapshot;
    full.followUpSnapshot = full.preRemovalSnapshot;
    full.operations.front().errorDescription = "Not moved.";
    full.operations.front().failureReason = RemovalFailureReason::needsAdministrator;
    full.backgroundServiceOperations = {{idC, "com.example.tool.agent", true, true, "Not paused."}};
    writeHistory({full});

    const std::size_t depth = depthOf(Json::parse(readFile(historyPath(), 1 << 20).value()));
    EXPECT_EQ(depth, 7u);
    // Eight times the depth, 56 levels, must still fit under the cap, so a lower cap or a deeper
    // record fails here before histories stop loading.
    EXPECT_LE(depth * 8, maximumJsonDepth);
    const HistoryStore store(historyURL());
    ASSERT_EQ(store.records().size(), 1u);
    // Whole records are compared, so a field lost in writing or reading shows. The times are whole
    // seconds, as the file keeps nothing finer.
    EXPECT_EQ(store.records()[0], full);
}

TEST_F(HistoryStoreTest, AFileOfNestedArraysReadsAsMalformedAndIsSetAside) {
    const std::size_t depth = std::size_t{1} << 20;
    // 1,048,576 opening brackets and as many closing ones are balanced and well-formed JSON; the
    // depth alone makes the reader refuse them.
    fixture::writeFile(historyPath(), std::string(depth, '[') + std::string(depth, ']'));
    HistoryStore store(historyURL());
    EXPECT_TRUE(store.foundUnreadableFile());
    EXPECT_TRUE(store.records().empty());

    EXPECT_TRUE(store.append(record(idA, at(1000))));
    EXPECT_EQ(idsOf(HistoryStore(historyURL()).records()), std::vector<std::string>{idA});
    const auto entries = entriesOf(folderPath());
    // The lock, the new history and the nested file under its new name, in sorted order.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[2].starts_with("history.json.unreadable-")) << entries[2];
}

}  // namespace
}  // namespace corvanta
