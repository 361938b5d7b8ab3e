/*
 * Exercises the journal a removal writes as it goes, and the recovery that turns a journal left by
 * a dead process into an UninstallRecord. A typical test records intents, renames the items into a
 * Trash inside a temporary home, drops the journal to release its lock, and runs recovery over the
 * state folder. An intent carries the item's device and inode, and recovery looks for that
 * identity among the Trash entries. Recovered entries stay tied to their journal until finish() or
 * recorded() settles it, and items that cannot be judged yet leave the file for a later pass.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "kit/history/HistoryStore.h"
#include "kit/removal/JournalRecovery.h"
#include "kit/removal/RemovalJournal.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Uuid.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// Makes one finding per URL under fresh ids. Tests that look only at the operations leave the list
// empty, because an intent needs no matching finding to be recovered.
AnalysisSnapshot preRemoval(const std::vector<FileURL>& urls = {}) {
    AnalysisSnapshot snapshot;
    snapshot.id = makeUuidString();
    snapshot.appURL = FileURL::directory("/Applications/Alpha.app");
    snapshot.identity.name = "Alpha";
    for (const auto& url : urls) {
        FileFinding finding;
        finding.id = makeUuidString();
        finding.url = url;
        snapshot.findings.push_back(finding);
    }
    return snapshot;
}

// Builds the result a mover reports on success, which is what recordMove() turns into a done line.
TrashOperation moved(const FileURL& origin, const std::string& trashed) {
    return TrashOperation{.id = makeUuidString(),
                          .originalURL = origin,
                          .trashedURL = FileURL::file(trashed),
                          .succeeded = true,
                          .errorDescription = std::nullopt,
                          .failureReason = std::nullopt};
}

// A home with its Trash and the state folder beside the history; items with awkward names.
class RemovalJournalTest : public ::testing::Test {
protected:
    std::string state() const { return home.path() + "/Library/Application Support/Corvanta"; }
    std::string trash() const { return home.path() + "/.Trash"; }
    // Creates the Trash but not the state folder, which appears when a journal is started or a
    // file is written there.
    void SetUp() override { fs::create_directories(trash()); }

    // Writes the file as well as naming it, despite being const. Calling it again with the same
    // name puts a new file there if the old one has been moved away.
    FileURL item(const std::string& name) const {
        const std::string path = home.path() + "/Library/Preferences/" + name;
        fixture::writeFile(path, "data");
        return FileURL::file(path);
    }
    // Moves an item into the Trash as a mover would, under the name given.
    std::string toTrash(const FileURL& url, const std::string& name) const {
        const std::string destination = trash() + "/" + name;
        // A rename within one file system keeps device and inode, and that identity is what
        // recovery matches. A copy would get a new inode and would not be recognised.
        fs::rename(url.path, destination);
        return destination;
    }
    // Restricts the search to the temporary Trash, so that the Trash of whoever runs the tests
    // plays no part. The lambda holds this, so the result must not outlive the fixture.
    JournalRecovery::Sources sources() const {
        JournalRecovery::Sources sources;
        sources.trashFolders = [this] { return std::vector<std::string>{trash()}; };
        return sources;
    }
    // Hands back the entries without the flags of the outcome. The entries keep their journals
    // locked for as long as they live; when the result is dropped unsettled, the locks go and the
    // files can be recovered again.
    std::vector<JournalRecovery::Recovered> recover(JournalRecovery::Limits limits = {}) const {
        return JournalRecovery::recover(state(), sources(), limits).recovered;
    }
    // Sorted because a directory is listed in no fixed order, and tests take entry 0 or compare
    // whole lists. A state folder that does not exist yet counts as empty.
    std::vector<std::string> stateEntries() const {
        std::vector<std::string> names;
        if (!fs::exists(state())) return names;
        for (const auto& entry : fs::directory_iterator(state())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Writes raw bytes under a name recovery looks for, with no lock held, as a dead process would
    // leave them.
    std::string journalFile(const std::string& name, const std::string& bytes) const {
        const std::string path = state() + "/" + RemovalJournal::namePrefix + name + RemovalJournal::nameSuffix;
        fixture::writeFile(path, bytes);
        return path;
    }
    // The first line of a journal, written by hand. The dump escapes line breaks inside strings,
    // so the newline added here is the one that ends the line.
    static std::string header(const std::string& recordID) {
        Json line = Json::object();
        line["recordID"] = recordID;
        line["startedAt"] = 800'000'000.0;
        line["preRemovalSnapshot"] = preRemoval();
        return line.dump() + "\n";
    }
    // Takes the identity as given instead of reading it from the path, so that a test can pair one
    // item's path with the identity of another.
    static std::string intent(const std::string& path, std::uint64_t device, std::uint64_t inode) {
        Json line = Json::object();
        line["intent"] = FileURL::file(path).absoluteString();
        line["device"] = device;
        line["inode"] = inode;
        return line.dump() + "\n";
    }
    // The intent of the item at `path`, written as `spelled` when given.
    static std::string intentOf(const std::string& path, const std::string& spelled = {}) {
        // Must run while the item is still at its origin, since its identity can no longer be read
        // there after the move. lstat() gives the identity of a link itself and not that of its
        // target.
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0);
        return intent(spelled.empty() ? path : spelled, info.st_dev, info.st_ino);
    }

    TemporaryFolder home;
};

// Five items are intended and two end up in the record. One was not moved, one left for a place
// outside the Trash, and one has a new file at its origin. A sixth lies in the Trash without an
// intent and is left out as well.
TEST_F(RemovalJournalTest, TheRecordNamesExactlyWhatTheDiskShowsMovedToTheTrash) {
    const FileURL kept = item("kept \"one\".plist");
    const FileURL renamedInTrash = item("ren amed.plist");
    const FileURL withDoneLine = item("done.plist");
    const FileURL movedElsewhere = item("elsewhere.plist");
    const FileURL replacedAtOrigin = item("replaced.plist");
    const std::string recordID = makeUuidString();
    const Date started = dateFromReferenceSeconds(800'000'000);
    auto journal = RemovalJournal::start(
        state(), recordID, preRemoval({kept, renamedInTrash, withDoneLine, movedElsewhere, replacedAtOrigin}), started);
    ASSERT_TRUE(journal);

    // Killed before the move.
    journal->recordIntent(kept);
    // Moved, then killed before the done line; the mover picked a numbered name.
    journal->recordIntent(renamedInTrash);
    // The intent has to come first: it stores the identity read at the origin. That lets recovery
    // find "ren amed 2.plist" although no line in the journal mentions this name.
    toTrash(renamedInTrash, "ren amed 2.plist");
    // Moved and recorded.
    journal->recordIntent(withDoneLine);
    // toTrash() runs while the argument is being built, so the item is in the Trash before the
    // done line is written.
    journal->recordMove(moved(withDoneLine, toTrash(withDoneLine, "done.plist")));
    // Gone from its origin, but not to the Trash; and an origin that holds another item again,
    // which a forged journal could claim for any item of the Trash.
    journal->recordBatch({movedElsewhere, replacedAtOrigin});
    fs::rename(movedElsewhere.path, home.path() + "/elsewhere.plist");
    toTrash(replacedAtOrigin, "replaced.plist");
    // The identity now matches an entry in the Trash, but the origin is occupied again. A missing
    // origin is part of the proof, so this item stays out of the record.
    fixture::writeFile(replacedAtOrigin.path, "a new file where the old one was");
    // Also a moved item the journal never intended, and a torn last line.
    toTrash(item("unnamed.plist"), "unnamed.plist");
    const std::string path = journal->path();
    journal.reset();  // the process dies: the lock goes, the file stays
    // Simulates a process killed in the middle of a write: no closing brace and no newline. The
    // complete lines before it must still count.
    std::ofstream(path, std::ios::app) << R"({"intent":"fi)";

    auto found = recover();

    ASSERT_EQ(found.size(), 1u);
    const UninstallRecord& record = found[0].record;
    EXPECT_EQ(record.id, recordID);
    // The record carries the time the removal started, not the time it was recovered.
    EXPECT_EQ(record.createdAt, started);
    EXPECT_EQ(record.identity.name, "Alpha");
    std::vector<std::pair<std::string, std::string>> operations;
    for (const auto& operation : record.operations) {
        EXPECT_TRUE(operation.succeeded);
        operations.emplace_back(operation.originalURL.path, operation.trashedURL->path);
    }
    // Recovery reports Trash paths with links resolved, and a temporary folder may itself lie
    // behind a link, as /var does on macOS. Origins are compared just as they were recorded.
    const std::string realTrash = fs::canonical(trash()).string();
    // Compared as a list, so the operations must also come in the order of their intents.
    EXPECT_EQ(operations, (std::vector<std::pair<std::string, std::string>>{
                              {renamedInTrash.path, realTrash + "/ren amed 2.plist"},
                              {withDoneLine.path, realTrash + "/done.plist"}}));
    // The snapshot names nothing the record does not.
    ASSERT_EQ(record.preRemovalSnapshot.findings.size(), 2u);
    // The dead process left no results for these two, so they stay unset instead of being filled
    // with empty values.
    EXPECT_FALSE(record.postRemovalSnapshot.has_value());
    EXPECT_FALSE(record.backgroundServiceOperations.has_value());

    // Held until the record is kept; then it goes.
    EXPECT_TRUE(recover().empty()) << "a journal held by this process is skipped";
    found[0].journal->finish();
    EXPECT_EQ(stateEntries(), std::vector<std::string>{});
}

TEST_F(RemovalJournalTest, ALineTheReaderCannotUseCostsThatLineOnly) {
    // Written as given by the caller: "./" and ".." spellings are stored standardized.
    const FileURL dotted = item("dotted.plist");
    // Names the same file as dotted. The recovered origin is later compared with dotted.path, so
    // the stored spelling must have lost its dot segments.
    const FileURL dottedAsGiven = FileURL::file(home.path() + "/Library/./Preferences/../Preferences/dotted.plist");
    const FileURL plain = item("plain.plist");
    const FileURL oldSpelling = item("old spelling.plist");
    auto journal = RemovalJournal::start(state(), makeUuidString(), preRemoval({dottedAsGiven, plain}), Date{});
    ASSERT_TRUE(journal);
    journal->recordIntent(dottedAsGiven);
    const std::string path = journal->path();
    // Lines an older writer, a torn write or a stranger left among ours.
    std::ofstream(path, std::ios::app) << "not json\n"
                                       << R"({"intent":"file://relative","device":1,"inode":1})" "\n"
                                       << R"({"what":1})" "\n"
                                       << R"({"intent":"file:///x","device":"1","inode":1})" "\n"
                                       << R"({"runner":1,"pid":0,"startTime":1})" "\n"
                                       << std::string(100'000, '{') << "\n";
    // A usable intent written after the junk, which reading must survive to reach it. The junk
    // includes a device given as text, a process id of 0, and 100,000 opening braces, which would
    // cost a parser that recurses per level one stack frame for each.
    journal->recordIntent(plain);
    journal.reset();
    // The identity is read from the plain path while the line carries the "./" spelling, so the
    // reader has to standardize the path itself. This has to happen before the loop below moves
    // the file.
    std::ofstream(path, std::ios::app) << intentOf(oldSpelling.path, home.path() + "/./Library/Preferences/old spelling.plist")
                                       << R"({"done":"file://relative","trashed":"file:///etc"})" "\n";
    for (const FileURL& url : {dotted, plain, oldSpelling}) toTrash(url, url.lastPathComponent());

    const auto found = recover();

    ASSERT_EQ(found.size(), 1u);
    std::vector<std::string> origins;
    for (const auto& operation : found[0].record.operations) origins.push_back(operation.originalURL.path);
    EXPECT_EQ(origins, (std::vector<std::string>{dotted.path, plain.path, oldSpelling.path}));
    // The snapshot was given two findings. The third item has an operation but no finding, since
    // recovery does not invent one.
    EXPECT_EQ(found[0].record.preRemovalSnapshot.findings.size(), 2u) << "the finding spelled with \"./\" is kept";
    ASSERT_TRUE(found[0].journal);
    found[0].journal->finish();
}

// Three names share one device and inode, so identity alone matches three intents with three Trash
// entries in any combination. An entry that has been assigned must be taken out of the choice, or
// two items could claim the same one.
TEST_F(RemovalJournalTest, HardLinkedFindingsEachRecover) {
    const FileURL first = item("linked.plist");
    const FileURL second = FileURL::file(home.path() + "/Library/Preferences/linked copy.plist");
    fs::create_hard_link(first.path, second.path);
    const FileURL third = FileURL::file(home.path() + "/Library/Preferences/linked third.plist");
    fs::create_hard_link(first.path, third.path);
    auto journal = RemovalJournal::start(state(), makeUuidString(), preRemoval({first, second, third}), Date{});
    ASSERT_TRUE(journal);
    for (const FileURL& url : {first, second, third}) journal->recordIntent(url);
    // The first two moved under other names without their done lines, the third with one.
    toTrash(first, "linked 2.plist");
    toTrash(second, "linked copy 2.plist");
    journal->recordMove(moved(third, toTrash(third, "linked third 2.plist")));
    journal.reset();

    const auto found = recover();

    ASSERT_EQ(found.size(), 1u);
    // Sets are used because the two items without a done line may be paired with their entries
    // either way round. Three different Trash names show that none was used twice.
    std::set<std::string> origins;
    std::set<std::string> trashed;
    for (const auto& operation : found[0].record.operations) {
        origins.insert(operation.originalURL.lastPathComponent());
        trashed.insert(operation.trashedURL->lastPathComponent());
    }
    EXPECT_EQ(origins, (std::set<std::string>{"linked.plist", "linked copy.plist", "linked third.plist"}));
    EXPECT_EQ(trashed, (std::set<std::string>{"linked 2.plist", "linked copy 2.plist", "linked third 2.plist"}))
        << "each Trash entry is given to one item";
}

// The done line names which of an item's hard links in the Trash it went to; without one, the name
// it had at its origin is taken. Each spelling the JSON reader accepts names the same entry.
TEST_F(RemovalJournalTest, EverySpellingOfADoneLineNamesTheSameTrashEntry) {
    // JSON allows \/ for a slash. Stepping by two passes both the inserted backslash and the
    // slash: in a/b the slash is found at 1, the text becomes a\/b and the search goes on at 3. A
    // step of one would find the same slash again without end.
    const auto escapedSlashes = [](std::string text) {
        for (std::size_t at = 0; (at = text.find('/', at)) != std::string::npos; at += 2) text.insert(at, "\\");
        return text;
    };
    struct Case {
        const char* spelling;
        std::function<std::string(const std::string& done, const std::string& trashed)> line;
        // True if the line is valid JSON and must decide the entry; false if it is damaged and
        // recovery has to fall back on the origin's name.
        bool named;
    };
    const std::vector<Case> cases = {
        {"as written", [](const auto& d, const auto& t) { return R"({"done":")" + d + R"(","trashed":")" + t + R"("})"; }, true},
        {"escaped slashes",
         [&](const auto& d, const auto& t) {
             return R"({"done":")" + escapedSlashes(d) + R"(","trashed":")" + escapedSlashes(t) + R"("})";
         },
         true},
        {"spaced", [](const auto& d, const auto& t) { return R"({ "done": ")" + d + R"(", "trashed": ")" + t + R"(" })"; }, true},
        {"keys reversed", [](const auto& d, const auto& t) { return R"({"trashed":")" + t + R"(","done":")" + d + R"("})"; }, true},
        {"cut short", [](const auto& d, const auto& t) { return R"({"done":")" + d + R"(","trashed":")" + t + R"(")"; }, false},
        {"trailing bytes", [](const auto& d, const auto& t) { return R"({"done":")" + d + R"(","trashed":")" + t + R"("}x)"; }, false},
    };
    int index = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.spelling);
        // The Trash is not emptied between rounds, so each round needs a name of its own to stay
        // clear of earlier entries.
        const std::string name = "item " + std::to_string(++index);
        const FileURL origin = item(name + ".plist");
        auto journal = RemovalJournal::start(state(), makeUuidString(), preRemoval({origin}), Date{});
        ASSERT_TRUE(journal);
        journal->recordIntent(origin);
        const std::string path = journal->path();
        journal.reset();
        const std::string trashed = toTrash(origin, name + ".plist");
        const std::string link = trash() + "/" + name + " link.plist";
        // Gives the item two Trash entries of the same identity, "item 1.plist" and "item 1
        // link.plist" in the first round. The fallback by name would choose the former, so getting
        // the latter proves that the done line was read.
        fs::create_hard_link(trashed, link);
        std::ofstream(path, std::ios::app) << each.line(origin.absoluteString(), FileURL::file(link).absoluteString()) << "\n";

        const auto found = recover();

        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(found[0].record.operations.size(), 1u);
        EXPECT_EQ(found[0].record.operations[0].trashedURL->lastPathComponent(),
                  each.named ? name + " link.plist" : name + ".plist");
        ASSERT_TRUE(found[0].journal);
        // Removes the journal; otherwise the next round would recover two of them and fail its
        // size check.
        found[0].journal->finish();
    }
}

// A process that waits until killed, standing in for an administrator prompt still open. Started
// as a program, so that it holds none of this process's descriptors (nor the journal's lock).
class WaitingProcess {
public:
    // The child goes straight from fork() to execl(), and leaves with _exit() if that fails, so
    // the test program's exit handlers and buffered output are not run a second time.
    WaitingProcess() {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sleep", "sleep", "infinity", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WaitingProcess() { end(); }
    pid_t pid() const { return pid_; }
    // Can be called twice, as happens when a test ends the process and the destructor follows.
    // waitpid() removes the zombie, which would otherwise keep the process id in use, and -1
    // prevents a later kill of an unrelated process that was given the same id.
    void end() {
        if (pid_ <= 0) return;
        (void)::kill(pid_, SIGKILL);
        (void)::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Each round has one item that can be judged and one that may have to wait. If it waits, the first
// pass records the ready item and keeps the journal; the second returns the same record id with
// just the remaining item, ready to be merged into the history.
TEST_F(RemovalJournalTest, AnItemNobodyCanJudgeYetKeepsTheJournalAndALaterRecoveryGivesTheSameRecord) {
    enum class Wait { volumeAway, batchRunning, reusedProcessID };
    const struct {
        const char* label;
        Wait wait;
    } cases[] = {
        {"its volume is away", Wait::volumeAway},
        {"its batch's process still runs", Wait::batchRunning},
        {"a process runs under the batch process's id, started later", Wait::reusedProcessID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(state());
        const FileURL ordinary = item("ordinary.plist");
        const FileURL waiting = FileURL::file(home.path() + "/Volume/Data/waiting.plist");
        fixture::writeFile(waiting.path, "data");
        const std::string recordID = makeUuidString();
        WaitingProcess prompt;  // started before the journal is open
        auto journal = RemovalJournal::start(state(), recordID, preRemoval({ordinary, waiting}), Date{});
        ASSERT_TRUE(journal);
        journal->recordIntent(ordinary);
        toTrash(ordinary, "ordinary.plist");
        // The batch number ties the process stamp recorded below to these items, so that recovery
        // knows whose end it must wait for.
        const std::size_t batch = journal->recordBatch({waiting});
        auto stamp = ProcessStamp::of(prompt.pid());
        ASSERT_TRUE(stamp);
        // A stamp pairs the process id with a start time. Shifting the time by one makes the
        // running process a different one under the same id, so the process that was stamped
        // counts as ended.
        if (c.wait == Wait::reusedProcessID) ++stamp->startTime;
        if (c.wait != Wait::volumeAway) journal->recordRunner(batch, *stamp);
        const std::string path = journal->path();
        journal.reset();
        // Unplugged: the folder that held the item is gone and no mounted file system is its own.
        bool away = c.wait == Wait::volumeAway;
        if (away) fs::rename(home.path() + "/Volume", home.path() + "/.unplugged");
        JournalRecovery::Sources sources = this->sources();
        struct stat volume {};
        ASSERT_EQ(::lstat(trash().c_str(), &volume), 0);
        // Passes on the real mount table, but without the file system of the temporary home while
        // the volume is away. Both the flag and the device are captured by reference, so clearing
        // the flag later brings the mount back for the second pass.
        sources.mountTable = [&]() -> std::optional<std::vector<MountEntry>> {
            auto table = readMountTable();
            if (table && away) std::erase_if(*table, [&](const MountEntry& entry) { return entry.device == volume.st_dev; });
            return table;
        };

        auto first = JournalRecovery::recover(state(), sources);
        if (c.wait == Wait::reusedProcessID) {
            // Judged at once: the process the journal names has ended.
            ASSERT_EQ(first.recovered.size(), 1u);
            // Just the ordinary item: the other one is still at its origin and nobody is left to
            // move it, so it counts as not removed.
            EXPECT_EQ(first.recovered[0].record.operations.size(), 1u);
            EXPECT_TRUE(first.recovered[0].journal);
            continue;
        }
        ASSERT_EQ(first.recovered.size(), 1u);
        EXPECT_EQ(first.recovered[0].record.id, recordID);
        ASSERT_EQ(first.recovered[0].record.operations.size(), 1u);
        EXPECT_EQ(first.recovered[0].record.operations[0].originalURL, ordinary);
        // rest marks a journal that still has unjudged items, in contrast to the journal pointer
        // of a fully judged one. Only a running batch sets awaitsRunningBatch; a missing volume
        // does not.
        EXPECT_TRUE(first.recovered[0].rest) << "the journal stays";
        EXPECT_EQ(first.awaitsRunningBatch, c.wait == Wait::batchRunning);
        // Settles the first item but leaves the file in place. The second pass depends on this: it
        // runs while this outcome is still alive, and must not return the ordinary item again.
        ASSERT_TRUE(first.recovered[0].recorded());
        EXPECT_TRUE(fs::exists(path));

        // Back, or answered: the batch moved the item and its process ended.
        if (away) {
            fs::rename(home.path() + "/.unplugged", home.path() + "/Volume");
            away = false;
        }
        toTrash(waiting, "waiting.plist");
        prompt.end();
        auto second = JournalRecovery::recover(state(), sources);
        // The same record, holding what was judged since it was recorded.
        ASSERT_EQ(second.recovered.size(), 1u);
        EXPECT_EQ(second.recovered[0].record.id, recordID);
        ASSERT_EQ(second.recovered[0].record.operations.size(), 1u);
        EXPECT_EQ(second.recovered[0].record.operations[0].originalURL, waiting);
        // The snapshot is cut down to the new item as well, so merging does not bring in findings
        // that the first pass already delivered.
        ASSERT_EQ(second.recovered[0].record.preRemovalSnapshot.findings.size(), 1u);
        EXPECT_EQ(second.recovered[0].record.preRemovalSnapshot.findings[0].url, waiting);
        EXPECT_FALSE(second.awaitsRunningBatch);
        EXPECT_FALSE(second.recovered[0].rest);
        ASSERT_TRUE(second.recovered[0].recorded());
        // With nothing left to judge, the same recorded() call now deletes the journal.
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST_F(RemovalJournalTest, AJournalAppearsOnlyOnceLockedAndHeaded) {
    std::atomic<bool> done = false;
    // Recovery runs in a loop while journals are being created. If one took its final name before
    // it was locked and had its header, this thread could treat it as a leftover and delete it or
    // set it aside.
    std::thread recovering([&] {
        while (!done) (void)recover();
    });
    // Keeps the journals alive, and with them their locks, until the checks are done.
    std::vector<std::shared_ptr<RemovalJournal>> started;
    for (int index = 0; index < 50; ++index)
        started.push_back(RemovalJournal::start(state(), makeUuidString(), preRemoval(), Date{}));
    done = true;
    recovering.join();
    for (const auto& journal : started) {
        ASSERT_TRUE(journal);
        EXPECT_TRUE(fs::exists(journal->path()));
    }
    // Fifty journals must give exactly fifty entries. A leftover temporary file or a journal set
    // aside would raise the count.
    EXPECT_EQ(stateEntries().size(), started.size()) << "no file under another name is left";
}

// A line in a journal is a claim that the disk has to confirm: the origin must be gone and the
// identity must be in the Trash. The cases miss one or both of these, or, with the done line
// alone, have no intent to confirm.
TEST_F(RemovalJournalTest, AJournalThatNamesNothingInTheTrashAddsNothingAndGoes) {
    struct stat passwd {};
    ASSERT_EQ(::lstat("/etc/passwd", &passwd), 0);
    const FileURL trashedElsewhere = item("gone.plist");
    struct stat gone {};
    ASSERT_EQ(::lstat(trashedElsewhere.path.c_str(), &gone), 0);
    // The identity read below is a real one from the Trash, so the case that pairs it with
    // /etc/passwd can fail only because that origin still exists.
    const std::string inTrash = toTrash(item("in trash.plist"), "in trash.plist");
    struct stat trashed {};
    ASSERT_EQ(::lstat(inTrash.c_str(), &trashed), 0);
    const struct {
        const char* label;
        std::string lines;
    } cases[] = {
        {"only a header (killed before the first move)", ""},
        {"/etc/passwd with its own identity", intentOf("/etc/passwd")},
        {"/etc/passwd claiming an item of the Trash", intent("/etc/passwd", trashed.st_dev, trashed.st_ino)},
        {"a vanished item claiming nothing there", intent(home.path() + "/nowhere", passwd.st_dev, passwd.st_ino)},
        {"a done line alone", R"({"done":"file:///etc/passwd","trashed":"file:///etc/passwd"})" "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The same file name is used in every round, and the check for an empty state folder shows
        // that the previous journal was removed.
        journalFile("hostile", header(makeUuidString()) + c.lines);
        EXPECT_TRUE(recover().empty());
        EXPECT_EQ(stateEntries(), std::vector<std::string>{});
    }
    // Discarding a journal must not touch the files it names.
    EXPECT_TRUE(fs::exists("/etc/passwd"));
    EXPECT_TRUE(fs::exists(inTrash));
}

// Files that cannot be read as journals are renamed instead of deleted, and under the new name
// anyLeft() no longer counts them. Without the rename they would be tried again at each recovery.
TEST_F(RemovalJournalTest, WhatIsNotAJournalOfOursIsSetAsideOnceAndAnEmptyOneGoes) {
    const std::string valid = header(makeUuidString());
    const struct {
        const char* label;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"sparse zeros",
         [](const std::string& path) {
             fixture::writeFile(path, "");
             // 64 << 20 is 67,108,864 bytes, or 64 MiB, with no data written. There is no newline
             // in it, so a reader looking for the end of the first line without a limit would take
             // in the whole file.
             fs::resize_file(path, std::size_t{64} << 20);
         }},
        {"not JSON", [](const std::string& path) { fixture::writeFile(path, "not json\n"); }},
        {"a header without a record id", [](const std::string& path) { fixture::writeFile(path, "{\"startedAt\":1}\n"); }},
        {"a header cut short", [&](const std::string& path) { fixture::writeFile(path, valid.substr(0, 40)); }},
        {"another user's, writable by all",
         [&](const std::string& path) {
             // The content is a valid header, so ownership and mode are the grounds for rejecting
             // it. Giving a file to another user takes root.
             fixture::writeFile(path, valid);
             ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
             ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
         }},
        {"the user's own, writable by the group",
         [&](const std::string& path) {
             fixture::writeFile(path, valid);
             // 0620 differs from a private file by the group's write bit alone, which is enough to
             // reject it.
             ASSERT_EQ(::chmod(path.c_str(), 0620), 0);
         }},
        {"a link", [](const std::string& path) { fs::create_symlink("/etc/passwd", path); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removes what the previous round set aside, since the check below expects a single entry.
        fs::remove_all(state());
        fs::create_directories(state());
        const std::string path = state() + "/" + RemovalJournal::namePrefix + "junk" + RemovalJournal::nameSuffix;
        c.make(path);

        // The link has to be renamed itself, leaving its target alone. For the FIFO the call must
        // return at all: a plain blocking open for reading would wait until some writer appeared.
        EXPECT_TRUE(recover().empty());
        const auto entries = stateEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_TRUE(entries[0].starts_with(std::string(RemovalJournal::namePrefix) + "junk.jsonl.unreadable-"))
            << entries[0];
        EXPECT_FALSE(JournalRecovery::anyLeft(state())) << "never read again";
    }
    journalFile("empty", "");
    EXPECT_TRUE(recover().empty());
    EXPECT_FALSE(JournalRecovery::anyLeft(state()));
}

TEST_F(RemovalJournalTest, AJournalLockedByARunningRemovalIsNeverConverted) {
    const FileURL first = item("first.plist");
    auto journal = RemovalJournal::start(state(), makeUuidString(), preRemoval(), Date{});
    ASSERT_TRUE(journal);
    journal->recordIntent(first);
    toTrash(first, "first.plist");
    // Another opening of the same file, as another process holds it.
    const UniqueFd other(::open(journal->path().c_str(), O_RDONLY | O_CLOEXEC));
    // flock() locks belong to an open file description, so a second open conflicts with the first
    // even within one process. The refusal shows that the journal holds its lock, and that other
    // holds none that could disturb the recovery at the end.
    ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), -1);

    EXPECT_TRUE(recover().empty());
    EXPECT_TRUE(fs::exists(journal->path()));

    journal.reset();
    EXPECT_EQ(recover().size(), 1u);
}

// None of these calls settles a journal, so the ten files remain and each new limit meets the same
// ones. The journals are closed at the end of their round in the loop, which frees their locks.
TEST_F(RemovalJournalTest, RecoveryReadsWithinItsBounds) {
    // Ten journals of one moved item each.
    for (int index = 0; index < 10; ++index) {
        const FileURL url = item("item " + std::to_string(index));
        auto journal = RemovalJournal::start(state(), makeUuidString(), preRemoval(), Date{});
        journal->recordIntent(url);
        toTrash(url, url.lastPathComponent());
    }
    JournalRecovery::Limits fewFiles;
    fewFiles.journals = 3;
    EXPECT_EQ(recover(fewFiles).size(), 3u);

    JournalRecovery::Limits fewBytes;
    // Room for two journals and ten bytes more, which allows for inode numbers of different length
    // but is far too little for a third.
    fewBytes.bytes = fs::file_size(state() + "/" + stateEntries()[0]) * 2 + 10;
    EXPECT_EQ(recover(fewBytes).size(), 2u) << "the rest wait for the next start";

    // Read up to the cap, then kept for a later start: never cut short and finished.
    const auto overCap = [&](JournalRecovery::Limits limits) {
        const auto outcome = JournalRecovery::recover(state(), sources(), limits);
        EXPECT_TRUE(std::all_of(outcome.recovered.begin(), outcome.recovered.end(),
                                [](const JournalRecovery::Recovered& each) { return each.journal == nullptr; }));
        EXPECT_EQ(stateEntries().size(), 10u);
        return outcome.recovered.size();
    };
    JournalRecovery::Limits fewIntents;
    fewIntents.intentsPerJournal = 0;
    EXPECT_EQ(overCap(fewIntents), 0u);
    JournalRecovery::Limits fewBytesPerJournal;
    // One byte less than the file, so the intent loses its newline. A line without its end is not
    // taken as complete, even though the JSON before the newline is whole.
    fewBytesPerJournal.bytesPerJournal = fs::file_size(state() + "/" + stateEntries()[0]) - 1;
    EXPECT_EQ(overCap(fewBytesPerJournal), 0u) << "the cut line is no item";

    EXPECT_EQ(recover().size(), 10u);
}


// A journal larger than one reading takes (small limits stand in for the real ones) is read on, pass
// after pass as the application does, each once the last one's record is in the history.
TEST_F(RemovalJournalTest, AJournalOverTheReadersLimitsIsRecordedWholeUnderOneRecord) {
    enum class Written { byTheWriter, byAnEarlierVersion };
    const struct {
        const char* label;
        Written written;
        std::size_t intentsPerReading;  // 0: a reading ends at a number of bytes
    } cases[] = {
        {"more items than one reading takes", Written::byTheWriter, 3},
        {"more bytes than one reading takes", Written::byTheWriter, 0},
        {"an earlier version's journal, the findings in its first line", Written::byAnEarlierVersion, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(state());
        // The rounds use the same item names and the same history path, so the Trash and the
        // history must start out empty or earlier items would be counted.
        fs::remove_all(trash());
        fs::remove(home.path() + "/history.json");
        fs::create_directories(trash());
        std::vector<FileURL> items;
        for (int index = 0; index < 10; ++index) items.push_back(item("item " + std::to_string(index) + ".plist"));
        const std::string recordID = makeUuidString();
        if (c.written == Written::byTheWriter) {
            auto journal = RemovalJournal::start(state(), recordID, preRemoval(items), Date{});
            ASSERT_TRUE(journal);
            for (const auto& url : items) {
                journal->recordIntent(url);
                journal->recordMove(moved(url, toTrash(url, url.lastPathComponent())));
            }
        } else {
            // Builds the other layout by hand: the findings sit in the first line and the intents
            // have no done lines, so recovery must find the moved items by their identity.
            Json first = Json::object();
            first["recordID"] = recordID;
            first["startedAt"] = 0.0;
            first["preRemovalSnapshot"] = preRemoval(items);
            std::string lines = first.dump() + "\n";
            for (const auto& url : items) {
                // Must come before the move, because intentOf() reads the identity at the origin.
                lines += intentOf(url.path);
                toTrash(url, url.lastPathComponent());
            }
            journalFile("earlier", lines);
        }
        JournalRecovery::Limits limits;
        if (c.intentsPerReading != 0) {
            limits.intentsPerJournal = c.intentsPerReading;
        } else {
            std::ifstream journal(state() + "/" + stateEntries()[0]);
            std::string header;
            std::getline(journal, header);
            // Measured instead of fixed, because the header has to fit into a reading whatever its
            // length. The 1000 bytes on top hold a few lines, so ten items take several readings.
            limits.bytesPerJournal = header.size() + 1000;
        }
        HistoryStore history(FileURL::file(home.path() + "/history.json"));

        int readings = 0;
        // The limit of 20 ends the test if recovery keeps reporting more to read without making
        // progress.
        for (bool more = true; more && readings < 20; ++readings) {
            auto outcome = JournalRecovery::recover(state(), sources(), limits);
            for (auto& recovered : outcome.recovered) {
                // The order matters: recorded() gives up the journal's claim to what was just
                // read, so it may follow only once the history has the record. The other way
                // round, a crash between the two calls would lose these items.
                ASSERT_TRUE(history.merge(recovered.record));
                ASSERT_TRUE(recovered.recorded());
            }
            more = outcome.moreToRead;
        }

        EXPECT_GT(readings, 2);
        ASSERT_EQ(history.records().size(), 1u);
        const UninstallRecord& record = history.records()[0];
        EXPECT_EQ(record.id, recordID);
        // Multisets keep duplicates, so an item returned by two readings would show up as an extra
        // entry. A plain set would hide it.
        std::multiset<std::string> origins;
        for (const auto& operation : record.operations) origins.insert(operation.originalURL.path);
        std::multiset<std::string> findings;
        for (const auto& finding : record.preRemovalSnapshot.findings) findings.insert(finding.url.path);
        std::multiset<std::string> expected;
        for (const auto& url : items) expected.insert(url.path);
        EXPECT_EQ(origins, expected);
        EXPECT_EQ(findings, expected);
        EXPECT_EQ(stateEntries(), std::vector<std::string>{}) << "no journal is left";
    }
}
}  // namespace
}  // namespace corvanta
