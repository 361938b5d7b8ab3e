#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "kit/removal/JournalRecovery.h"
#include "kit/removal/RemovalJournal.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/ProcessStamp.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/foundation/Uuid.h"
#include "platform/volumes/MountTable.h"
#include "tests/app/modelkit/AppModelTestAccess.h"
#include "tests/app/modelkit/ModelTestBench.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A forked child that runs until it reaches a point, says so through a pipe and waits there for
// its SIGKILL, as a force quit or a crash would end it.
class KillableChild {
public:
    explicit KillableChild(const std::function<void(const std::function<void()>& reached)>& body) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            body([fd = ends[1]] {
                const char byte = 1;
                (void)!::write(fd, &byte, 1);
                while (true) ::pause();
            });
            ::_exit(0);
        }
        ::close(ends[1]);
        reachedFd_ = ends[0];
    }
    ~KillableChild() { kill(); }

    // Waits for the child to reach its point (or end), with a deadline.
    bool waitUntilReached() const {
        pollfd poll{reachedFd_, POLLIN, 0};
        char byte = 0;
        return ::poll(&poll, 1, 30'000) == 1 && ::read(reachedFd_, &byte, 1) == 1;
    }
    void kill() {
        if (pid_ <= 0) return;
        (void)::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        ::close(reachedFd_);
    }

private:
    pid_t pid_ = -1;
    int reachedFd_ = -1;
};

// Hands the Trash service's moves to the real mover, stopping at the second item.
class StopsAtSecondMove final : public TrashMoving {
public:
    StopsAtSecondMove(std::shared_ptr<const TrashMoving> mover, bool afterMoving, std::function<void()> reached)
        : mover_(std::move(mover)), afterMoving_(afterMoving), reached_(std::move(reached)) {}
    Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL& url) const override {
        if (++moves_ < 2) return mover_->moveToTrash(url);
        if (!afterMoving_) reached_();
        auto result = mover_->moveToTrash(url);
        reached_();
        return result;
    }

private:
    std::shared_ptr<const TrashMoving> mover_;
    bool afterMoving_;
    std::function<void()> reached_;
    mutable int moves_ = 0;
};

// An administrator prompt left open by a killed run: a process of its own that, once answered (a
// line on its input), moves the item into the Trash and ends.
class OpenPrompt {
public:
    OpenPrompt() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            answerRead_ = UniqueFd(ends[0]);
            answerWrite_ = UniqueFd(ends[1]);
        }
    }

    // Started by the killed run, moving `from` to `to` once answered.
    std::optional<ProcessStamp> start(const std::string& from, const std::string& to) const {
        // Until it execs, the forked process shares the run's descriptors, the journal's lock among
        // them: the run goes on only once they are closed, as a spawned prompt's would be.
        int execed[2];
        if (::pipe2(execed, O_CLOEXEC) != 0) return std::nullopt;
        const UniqueFd execedRead(execed[0]);
        UniqueFd execedWrite(execed[1]);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(answerRead_.get(), STDIN_FILENO);
            ::execl("/bin/sh", "sh", "-c", "read -r answer && mv -- \"$1\" \"$2\"", "sh", from.c_str(), to.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        execedWrite = UniqueFd();
        char byte;
        while (::read(execedRead.get(), &byte, 1) < 0 && errno == EINTR) {
        }
        return ProcessStamp::of(pid);
    }

    // Answers the prompt and waits (with a deadline) until its process has ended.
    bool answerAndWait(const std::string& journalPath) {
        (void)!::write(answerWrite_.get(), "\n", 1);
        const auto runner = runnerIn(journalPath);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (runner && runner->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return runner && !runner->isRunning();
    }

private:
    // The process the journal names for its batch.
    static std::optional<ProcessStamp> runnerIn(const std::string& journalPath) {
        std::ifstream in(journalPath);
        for (std::string line; std::getline(in, line);) {
            const Json json = Json::parse(line, nullptr, false);
            if (json.is_object() && json.contains("runner"))
                return ProcessStamp{json["pid"].get<pid_t>(), json["startTime"].get<std::uint64_t>()};
        }
        return std::nullopt;
    }

    UniqueFd answerRead_;
    UniqueFd answerWrite_;
};

// Runs `body` in a forked child with a mount namespace of its own and returns what it returned;
// none when the machine does not allow one.
std::optional<std::string> inOwnMountNamespace(const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    const UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool own = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        const std::string text = own ? "+" + body() : "-";
        (void)!::write(writeEnd.get(), text.data(), text.size());
        ::_exit(0);
    }
    writeEnd = UniqueFd();
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) != 0;) {
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    while (pid > 0 && ::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!text.starts_with('+')) return std::nullopt;
    return text.substr(1);
}

// Fills the file system that holds `filler` but for `room` bytes: as full as a disk gets.
void fillLeaving(const std::string& filler, off_t room) {
    const UniqueFd fd(::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    const std::string block(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd.get(), block.data(), block.size())) > 0;) size += n;
    (void)!::ftruncate(fd.get(), std::max<off_t>(0, size - room));
}

// While it lives, no write of this process reaches `bytes` into a file (EFBIG), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

class AppModelRemovalJournalTest : public ::testing::Test {
protected:
    FileFinding userFile(const std::string& name, bool protectedItem = false) const {
        FileFinding finding = userPreferenceFinding(bench, name, makeUuidString());
        if (protectedItem)
            finding.evidence.push_back({makeUuidString(), EvidenceKind::requiresAdministrator, "Owned by root.", 0});
        return finding;
    }
    // A protected item on the removable drive the bench's home holds at "Drive".
    FileFinding driveFile(const std::string& name) const {
        FileFinding finding = userFile(name, true);
        fs::create_directories(drive() + "/Data");
        fs::rename(finding.url.path, drive() + "/Data/" + name);
        finding.url = FileURL::file(drive() + "/Data/" + name);
        return finding;
    }
    std::string drive() const { return bench.home.path() + "/Drive"; }
    std::string driveTrash() const { return drive() + "/.Trashes/" + std::to_string(::getuid()); }

    // Unplugged: its folder is gone and no mounted file system is its own (the bench's home and the
    // drive share one, so the table leaves that one out while the drive is away).
    void unplugDrive() {
        fs::rename(drive(), bench.home.path() + "/.unplugged");
        *driveAway = true;
    }
    void plugDriveBack() {
        fs::rename(bench.home.path() + "/.unplugged", drive());
        *driveAway = false;
    }

    // The bench's environment with the drive's Trash among the Trash folders while it is there.
    ModelEnvironment environment() const {
        ModelEnvironment environment = bench.environment();
        environment.trashRoots = [home = bench.home.path(), driveTrash = driveTrash()] {
            auto roots = TrashLocator::discoverRoots(home, {}, ::getuid());
            if (fs::exists(driveTrash)) roots.push_back({driveTrash, fs::path(driveTrash).parent_path().parent_path(), false});
            return roots;
        };
        environment.mountTable = [away = driveAway, home = bench.home.path()]() -> std::optional<std::vector<MountEntry>> {
            auto table = readMountTable();
            struct stat info {};
            if (table && *away && ::lstat(home.c_str(), &info) == 0)
                std::erase_if(*table, [&](const MountEntry& entry) { return entry.device == info.st_dev; });
            return table;
        };
        return environment;
    }

    // The pseudo snapshot of possible orphans: no reanalysis after the removal.
    AnalysisSnapshot snapshotOf(const std::vector<FileFinding>& findings) const {
        AnalysisSnapshot snapshot;
        snapshot.id = makeUuidString();
        snapshot.appURL = FileURL::directory(bench.home.path() + "/Library/Preferences");
        snapshot.identity.name = "Alpha";
        snapshot.findings = findings;
        return snapshot;
    }

    // A fresh start: the model, then its recovery.
    void restart() {
        model.reset();
        model = std::make_unique<AppModel>(bench.dependencies(), environment());
        bench.executor->runUntilIdle();
    }

    // Each origin the history names, with how often.
    std::map<std::string, int> recordedOrigins() const {
        std::map<std::string, int> origins;
        for (const auto& record : model->historyRecords()) {
            for (const auto& operation : record.operations) {
                if (!operation.succeeded) continue;
                ++origins[operation.originalURL.lastPathComponent()];
                EXPECT_TRUE(operation.trashedURL && fs::exists(operation.trashedURL->path));
            }
        }
        return origins;
    }

    std::size_t itemsInTrash() const {
        std::size_t items = 0;
        for (const auto& folder : {bench.trashFolder(), driveTrash()}) {
            if (fs::exists(folder)) items += static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
        }
        return items;
    }

    // What a killed removal leaves: its journal names a.plist and b.plist moved to the home Trash
    // and three items moved to the drive's Trash, the drive then away. Each drive item's line is
    // long (its finding's evidence), so that what the journal keeps once the others are recorded is
    // far larger than their record. The drive's lines stand first or last. The record's id.
    std::string leaveJournalWhileTheDriveIsAway(bool driveLinesFirst) {
        std::vector<FileFinding> findings;
        if (!driveLinesFirst) findings = {userFile("a.plist"), userFile("b.plist")};
        for (const char* name : {"d1.plist", "d2.plist", "d3.plist"}) {
            FileFinding finding = driveFile(name);
            finding.evidence.push_back({makeUuidString(), EvidenceKind::location, std::string(12'000, 'x'), 0});
            findings.push_back(finding);
        }
        if (driveLinesFirst) findings.insert(findings.end(), {userFile("a.plist"), userFile("b.plist")});
        fs::create_directories(driveTrash());
        const std::string recordID = makeUuidString();
        auto journal = RemovalJournal::start(bench.supportFolder(), recordID, snapshotOf(findings), Date{});
        for (const auto& finding : findings) {
            journal->recordIntent(finding.url);
            const std::string trash = finding.url.path.starts_with(drive()) ? driveTrash() : bench.trashFolder();
            fs::rename(finding.url.path, trash + "/" + finding.url.lastPathComponent());
        }
        unplugDrive();
        return recordID;
    }

    // Each record as its origins, with " (id)" when it has the given id; records parted by "; ".
    std::string historyText(const std::string& recordID) const {
        std::string text;
        for (const auto& record : model->historyRecords()) {
            std::set<std::string> origins;
            for (const auto& operation : record.operations) origins.insert(operation.originalURL.lastPathComponent());
            std::string line;
            for (const auto& origin : origins) line += (line.empty() ? "" : ",") + origin;
            if (record.id == recordID) line += " (id)";
            text += (text.empty() ? "" : "; ") + line;
        }
        return text;
    }

    std::vector<std::string> journals() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(bench.supportFolder()))
            if (entry.path().filename().string().starts_with(RemovalJournal::namePrefix))
                names.push_back(entry.path().string());
        return names;
    }

    ModelTestBench bench;
    std::shared_ptr<bool> driveAway = std::make_shared<bool>(false);
    std::unique_ptr<AppModel> model;
};

TEST_F(AppModelRemovalJournalTest, AfterAKillTheHistoryNamesExactlyWhatIsInTheTrashOnce) {
    enum class Point { beforeAMove, betweenMoveAndLine, afterTheLines, duringAProtectedBatch, whileThePromptIsOpen };
    enum class Then { nothing, answerThePrompt, plugTheDriveBack };
    using Origins = std::map<std::string, int>;
    const Origins ordinary{{"a.plist", 1}, {"b.plist", 1}, {"c.plist", 1}};
    const struct {
        const char* label;
        Point point;
        Origins expected;
        std::vector<std::string> extra;  // further ordinary items: "./name" spelled so, "=name" a hard link of a.plist
        bool onTheDrive = false;         // the protected item lies on a drive that is away at the next start
        Then then = Then::nothing;       // what happens between the first start and the next event
    } cases[] = {
        {"before a move", Point::beforeAMove, {{"a.plist", 1}}, {}},
        {"between a move and its line", Point::betweenMoveAndLine, {{"a.plist", 1}, {"b.plist", 1}}, {}},
        {"after the lines", Point::afterTheLines, ordinary, {}},
        {"after the lines, with an item spelled with \"./\"",
         Point::afterTheLines,
         {{"a.plist", 1}, {"b.plist", 1}, {"c.plist", 1}, {"dotted.plist", 1}},
         {"./dotted.plist"}},
        {"after the lines, with hard-linked findings",
         Point::afterTheLines,
         {{"a.plist", 1}, {"b.plist", 1}, {"c.plist", 1}, {"link one.plist", 1}, {"link two.plist", 1}},
         {"=link one.plist", "=link two.plist"}},
        {"while the helper waits after moving",
         Point::duringAProtectedBatch,
         {{"a.plist", 1}, {"b.plist", 1}, {"c.plist", 1}, {"root.plist", 1}},
         {}},
        {"while the helper waits after moving to a drive that is away at the next start",
         Point::duringAProtectedBatch,
         {{"a.plist", 1}, {"b.plist", 1}, {"c.plist", 1}, {"root.plist", 1}},
         {},
         true,
         Then::plugTheDriveBack},
        {"while the prompt is open, restarted before it is answered",
         Point::whileThePromptIsOpen,
         {{"a.plist", 1}, {"b.plist", 1}, {"c.plist", 1}, {"root.plist", 1}},
         {},
         false,
         Then::answerThePrompt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(bench.supportFolder());
        fs::remove_all(bench.trashFolder());
        fs::remove_all(drive());
        fs::create_directories(bench.trashFolder());
        std::vector<FileFinding> findings = {userFile("a.plist"), userFile("b.plist"), userFile("c.plist")};
        for (const auto& extra : c.extra) {
            FileFinding finding = userFile(extra.substr(1));
            if (extra.starts_with("=")) {
                fs::remove(finding.url.path);
                fs::create_hard_link(findings[0].url.path, finding.url.path);
                finding.diskIdentity = DiskIdentity::current(finding.url);
            } else {
                finding.url = FileURL::file(bench.home.path() + "/Library/Preferences/" + extra);
            }
            findings.push_back(finding);
        }
        const bool protectedItem = c.point == Point::duringAProtectedBatch || c.point == Point::whileThePromptIsOpen;
        if (protectedItem) findings.push_back(c.onTheDrive ? driveFile("root.plist") : userFile("root.plist", true));
        const std::string helperTrash = c.onTheDrive ? driveTrash() : bench.trashFolder();
        fs::create_directories(helperTrash);
        OpenPrompt prompt;

        KillableChild child([&](const std::function<void()>& reached) {
            auto dependencies = bench.dependencies();
            if (c.point == Point::beforeAMove || c.point == Point::betweenMoveAndLine) {
                dependencies.removalRunner.trashService.mover = std::make_shared<StopsAtSecondMove>(
                    dependencies.removalRunner.trashService.mover, c.point == Point::betweenMoveAndLine, reached);
            }
            if (c.point == Point::whileThePromptIsOpen) {
                // The prompt's process moves the item once answered; the run waits for it.
                bench.elevatedMover->runsIn = [&] {
                    return prompt.start(findings.back().url.path, bench.trashFolder() + "/root (prompt).plist");
                };
                bench.elevatedMover->answer = [&](const std::vector<FileURL>&) {
                    reached();
                    return std::vector<TrashOperation>{};
                };
            } else {
                // The helper picks its own name in the Trash, then waits.
                bench.elevatedMover->answer = [&](const std::vector<FileURL>& urls) {
                    for (const auto& url : urls) fs::rename(url.path, helperTrash + "/root (helper).plist");
                    reached();
                    return std::vector<TrashOperation>{};
                };
            }
            AppModel removing(std::move(dependencies), environment());
            bench.executor->runUntilIdle();
            removing.executeRemoval(findings, snapshotOf(findings), "Moving selected items to Trash…");
            bench.executor->runUntilIdle();
            reached();
        });
        ASSERT_TRUE(child.waitUntilReached());
        child.kill();
        ASSERT_EQ(journals().size(), 1u);
        const std::string journal = journals()[0];
        if (c.onTheDrive) unplugDrive();
        restart();
        if (c.then != Then::nothing) {
            // What can be judged is recorded; the rest waits, and so does the journal.
            EXPECT_EQ(recordedOrigins(), ordinary);
            EXPECT_EQ(journals().size(), 1u);
            if (c.then == Then::answerThePrompt) {
                ASSERT_TRUE(prompt.answerAndWait(journal));
                // The model looks again a while later.
                bench.executor->advance(30s);
            } else {
                plugDriveBack();
                bench.volumeEvents->fire();
                bench.executor->runUntilIdle();
            }
        }
        EXPECT_EQ(recordedOrigins(), c.expected);
        EXPECT_EQ(itemsInTrash(), c.expected.size());
        EXPECT_TRUE(journals().empty());
        restart();
        EXPECT_EQ(recordedOrigins(), c.expected) << "recorded once, not at every start";
        EXPECT_EQ(model->historyRecords().size(), 1u) << "under the removal's one record";
        model.reset();
    }
}

// The drive-away journal: a killed removal whose protected item the helper moved to a drive that is
// away at the next start. What was recorded and then deleted by the user stays deleted when the
// drive comes back; the item judged moved only then is recorded, alone under the removal's record.
TEST_F(AppModelRemovalJournalTest, ARecordTheUserDeletedWhileItsJournalWaitedStaysDeleted) {
    fs::create_directories(bench.trashFolder());
    const std::vector<FileFinding> findings = {userFile("a.plist"), userFile("b.plist"), driveFile("root.plist")};
    fs::create_directories(driveTrash());
    KillableChild child([&](const std::function<void()>& reached) {
        bench.elevatedMover->answer = [&](const std::vector<FileURL>& urls) {
            for (const auto& url : urls) fs::rename(url.path, driveTrash() + "/root (helper).plist");
            reached();
            return std::vector<TrashOperation>{};
        };
        AppModel removing(bench.dependencies(), environment());
        bench.executor->runUntilIdle();
        removing.executeRemoval(findings, snapshotOf(findings), "Moving selected items to Trash…");
        bench.executor->runUntilIdle();
        reached();
    });
    ASSERT_TRUE(child.waitUntilReached());
    child.kill();
    unplugDrive();

    restart();
    EXPECT_EQ(recordedOrigins(), (std::map<std::string, int>{{"a.plist", 1}, {"b.plist", 1}}));
    ASSERT_EQ(model->historyRecords().size(), 1u);
    const std::string recordID = model->historyRecords()[0].id;
    ASSERT_EQ(journals().size(), 1u) << "the item on the drive is still to be judged";
    model->deleteHistoryRecord(recordID);
    bench.executor->runUntilIdle();
    ASSERT_TRUE(model->historyRecords().empty());
    restart();
    EXPECT_TRUE(model->historyRecords().empty()) << "a start while the drive is away brings nothing back";

    plugDriveBack();
    bench.volumeEvents->fire();
    bench.executor->runUntilIdle();
    EXPECT_EQ(recordedOrigins(), (std::map<std::string, int>{{"root.plist", 1}}));
    ASSERT_EQ(model->historyRecords().size(), 1u);
    EXPECT_EQ(model->historyRecords()[0].id, recordID);
    ASSERT_EQ(model->historyRecords()[0].preRemovalSnapshot.findings.size(), 1u);
    EXPECT_EQ(model->historyRecords()[0].preRemovalSnapshot.findings[0].url, findings[2].url);
    EXPECT_TRUE(journals().empty());
    restart();
    EXPECT_EQ(recordedOrigins(), (std::map<std::string, int>{{"root.plist", 1}}));
}

// The history folder is full when the recovered record is saved: the journal cannot be rewritten,
// so the lines it delivered are marked where they stand. The user deletes the record while the disk
// is still full; once there is room again nothing deleted comes back, and the drive coming back
// brings back only what was judged moved then, under the record's id.
TEST_F(AppModelRemovalJournalTest, ARecordDeletedWhileTheHistoryFolderWasFullStaysDeleted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a small file system of its own";
    const std::string recordID = leaveJournalWhileTheDriveIsAway(false);
    const std::string saved = bench.home.path() + "/saved support";
    fs::rename(bench.supportFolder(), saved);
    const auto report = inOwnMountNamespace([&] {
        // The support folder on a small file system of its own, holding the journal as it was.
        fs::create_directories(bench.supportFolder());
        if (::mount("tmpfs", bench.supportFolder().c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) return std::string("no tmpfs");
        for (const auto& entry : fs::directory_iterator(saved))
            fs::copy(entry.path(), bench.supportFolder() + "/" + entry.path().filename().string());
        const std::string filler = bench.supportFolder() + "/filler";
        fillLeaving(filler, 16 << 10);
        std::string text;
        restart();
        text += "full: " + historyText(recordID);
        model->deleteHistoryRecord(recordID);
        bench.executor->runUntilIdle();
        text += " | deleted: " + historyText(recordID);
        fs::remove(filler);
        restart();
        text += " | room: " + historyText(recordID);
        plugDriveBack();
        bench.volumeEvents->fire();
        bench.executor->runUntilIdle();
        text += " | drive back: " + historyText(recordID);
        restart();
        text += " | again: " + historyText(recordID) + " | journals: " + std::to_string(journals().size());
        return text;
    });
    if (!report) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(*report,
              "full: a.plist,b.plist (id) | deleted:  | room:  | drive back: d1.plist,d2.plist,d3.plist (id) | "
              "again: d1.plist,d2.plist,d3.plist (id) | journals: 0");
}

// Where the journal can be neither rewritten nor marked, it stays locked, and a deletion of its
// record waits for it: once the journal has dropped what the record holds, the record goes, and no
// later start brings it back.
TEST_F(AppModelRemovalJournalTest, ADeletionWaitsForAJournalThatCouldNotDropWhatItsRecordHolds) {
    const std::string recordID = leaveJournalWhileTheDriveIsAway(true);
    {
        // The history file fits under the limit; the journal's rest and its marks (its own lines
        // come after the drive's) do not.
        const FileSizeLimit full(20 << 10);
        restart();
        EXPECT_EQ(historyText(recordID), "a.plist,b.plist (id)");
        model->deleteHistoryRecord(recordID);
        bench.executor->runUntilIdle();
        EXPECT_EQ(historyText(recordID), "a.plist,b.plist (id)") << "the deletion waits for the journal";
    }
    bench.executor->advance(HistoryWorker::longestRetryWait);
    EXPECT_EQ(historyText(recordID), "");
    restart();
    EXPECT_EQ(historyText(recordID), "") << "nothing deleted comes back";
    plugDriveBack();
    bench.volumeEvents->fire();
    bench.executor->runUntilIdle();
    EXPECT_EQ(historyText(recordID), "d1.plist,d2.plist,d3.plist (id)");
}

// A process killed while writing leaves hidden files of ours beside the history: the next start
// removes them, but never one another process holds locked, never through a link, never a name
// that is not exactly ours.
TEST_F(AppModelRemovalJournalTest, AStartRemovesWhatKilledWritesLeftAndNothingElse) {
    const std::string folder = bench.supportFolder();
    fs::create_directories(folder);
    const std::string journalName = std::string(RemovalJournal::namePrefix) + makeUuidString() + RemovalJournal::nameSuffix;
    const std::vector<std::string> left = {"." + journalName, "." + journalName + ".rest", ".history.json.a1B2c3"};
    const std::string held = ".history.json.Held01";
    const std::string linked = ".history.json.Link01";
    const std::vector<std::string> notOurs = {
        ".history.json.a1B2c3d", ".history.json.a1-2c3", "history.json.a1B2c3", ".removal-journal-forged.jsonl",
        ".sentinel-shared.json.a1B2c3", journalName + ".rest"};
    for (const auto& name : left) std::ofstream(folder + "/" + name) << "{\"recordID\":";
    for (const auto& name : notOurs) std::ofstream(folder + "/" + name) << "kept";
    std::ofstream(folder + "/" + held) << "being written";
    const std::string target = bench.home.path() + "/target";
    std::ofstream(target) << "kept";
    fs::create_symlink(target, folder + "/" + linked);
    fs::create_directories(folder + "/.history.json.Dir001");

    // Another process is still writing that one.
    KillableChild writer([&](const std::function<void()>& reached) {
        const UniqueFd fd(::open((folder + "/" + held).c_str(), O_RDWR | O_CLOEXEC));
        if (fd && ::flock(fd.get(), LOCK_EX) == 0) reached();
    });
    ASSERT_TRUE(writer.waitUntilReached());

    model = bench.makeModel();
    bench.executor->runUntilIdle();
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    for (const auto& name : left) EXPECT_FALSE(names.contains(name)) << name;
    for (const auto& name : notOurs) EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_TRUE(names.contains(held));
    EXPECT_TRUE(fs::is_symlink(folder + "/" + linked));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::is_directory(folder + "/.history.json.Dir001"));
}

TEST_F(AppModelRemovalJournalTest, ARemovalWhoseSaveFailedIsRecordedOnceAfterALaterSaveAndARestart) {
    // The history's lock cannot be taken while a folder stands in the lock file's place.
    const std::string lockPath = bench.supportFolder() + "/.history.lock";
    fs::create_directories(lockPath);
    model = bench.makeModel();
    bench.executor->runUntilIdle();
    const FileFinding first = userFile("first.plist");
    model->executeRemoval({first}, snapshotOf({first}), "Moving selected items to Trash…");
    bench.executor->runUntilIdle();
    bench.executor->advance(750ms);
    ASSERT_EQ(model->historyRecords().size(), 1u);
    const std::string firstID = model->historyRecords()[0].id;
    ASSERT_TRUE(AppModelTestAccess::historyRecordUnsaved(*model, firstID));
    ASSERT_EQ(journals().size(), 1u) << "kept until the record is saved";
    // A copy as a process killed between saving the record and removing the journal leaves it.
    const std::string stale = journals()[0];
    fs::copy_file(stale, bench.home.path() + "/stale");

    fs::remove(lockPath);
    const FileFinding second = userFile("second.plist");
    model->executeRemoval({second}, snapshotOf({second}), "Moving selected items to Trash…");
    bench.executor->runUntilIdle();
    bench.executor->advance(750ms);
    EXPECT_FALSE(AppModelTestAccess::historyRecordUnsaved(*model, firstID));
    EXPECT_TRUE(journals().empty()) << "the later save wrote the first record too";

    fs::copy_file(bench.home.path() + "/stale", stale);
    restart();
    EXPECT_EQ(recordedOrigins(), (std::map<std::string, int>{{"first.plist", 1}, {"second.plist", 1}}));
    EXPECT_EQ(model->historyRecords().size(), 2u);
    EXPECT_TRUE(journals().empty());
}

// The record recovered from a killed run goes to the history like every other change: when its
// save fails it waits in memory with its journal, and the journal goes only once a retry wrote it.
TEST_F(AppModelRemovalJournalTest, ARecoveredRecordWhoseSaveFailedIsWrittenByARetryBeforeItsJournalGoes) {
    const FileFinding item = userFile("killed.plist");
    KillableChild killed([&](const std::function<void()>& reached) {
        auto journal = RemovalJournal::start(bench.supportFolder(), makeUuidString(), snapshotOf({item}), Date{});
        journal->recordIntent(item.url);
        fs::rename(item.url.path, bench.trashFolder() + "/killed.plist");
        reached();
    });
    ASSERT_TRUE(killed.waitUntilReached());
    killed.kill();
    const std::string lockPath = bench.supportFolder() + "/.history.lock";
    fs::create_directories(lockPath);

    model = bench.makeModel();
    bench.executor->runUntilIdle();
    ASSERT_EQ(model->historyRecords().size(), 1u);
    const std::string id = model->historyRecords()[0].id;
    EXPECT_TRUE(AppModelTestAccess::historyRecordUnsaved(*model, id));
    EXPECT_EQ(journals().size(), 1u) << "kept until the record is saved";

    fs::remove(lockPath);
    bench.executor->advance(HistoryWorker::firstRetryWait);
    EXPECT_FALSE(AppModelTestAccess::historyRecordUnsaved(*model, id));
    EXPECT_TRUE(journals().empty());
    restart();
    EXPECT_EQ(recordedOrigins(), (std::map<std::string, int>{{"killed.plist", 1}}));
    EXPECT_EQ(model->historyRecords().size(), 1u);
}

TEST_F(AppModelRemovalJournalTest, ALiveJournalOfAnotherProcessOnTheSameHomeIsNeverConverted) {
    const FileFinding item = userFile("live.plist");
    KillableChild other([&](const std::function<void()>& reached) {
        auto journal = RemovalJournal::start(bench.supportFolder(), makeUuidString(), snapshotOf({item}), Date{});
        journal->recordIntent(item.url);
        fs::rename(item.url.path, bench.trashFolder() + "/live.plist");
        reached();
    });
    ASSERT_TRUE(other.waitUntilReached());

    restart();
    EXPECT_TRUE(model->historyRecords().empty());
    EXPECT_EQ(journals().size(), 1u);
    model.reset();

    other.kill();
    restart();
    EXPECT_EQ(recordedOrigins(), (std::map<std::string, int>{{"live.plist", 1}}));
    EXPECT_TRUE(journals().empty());
}

TEST_F(AppModelRemovalJournalTest, RecoveryRunsOffTheMainThreadAndAJournalNamingEtcPasswdAddsNothing) {
    struct stat passwd {};
    ASSERT_EQ(::lstat("/etc/passwd", &passwd), 0);
    fs::create_directories(bench.supportFolder());
    Json header = Json::object();
    header["recordID"] = makeUuidString();
    header["startedAt"] = 0.0;
    header["preRemovalSnapshot"] = snapshotOf({});
    Json intent = Json::object();
    intent["intent"] = FileURL::file("/etc/passwd").absoluteString();
    intent["device"] = static_cast<std::uint64_t>(passwd.st_dev);
    intent["inode"] = static_cast<std::uint64_t>(passwd.st_ino);
    std::ofstream(bench.supportFolder() + "/" + RemovalJournal::namePrefix + "forged" + RemovalJournal::nameSuffix)
        << header.dump() << "\n" << intent.dump() << "\n";

    model = bench.makeModel();
    EXPECT_EQ(journals().size(), 1u) << "nothing is read before the background work runs";
    bench.executor->runUntilIdle();

    EXPECT_TRUE(model->historyRecords().empty());
    EXPECT_TRUE(journals().empty());
    EXPECT_FALSE(fs::exists(bench.supportFolder() + "/history.json"));
    EXPECT_TRUE(fs::exists("/etc/passwd"));
}

}  // namespace
}  // namespace corvanta
