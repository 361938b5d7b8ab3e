#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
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
