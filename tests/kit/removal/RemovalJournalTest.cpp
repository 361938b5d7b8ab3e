#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
    void SetUp() override { fs::create_directories(trash()); }

    FileURL item(const std::string& name) const {
        const std::string path = home.path() + "/Library/Preferences/" + name;
        fixture::writeFile(path, "data");
        return FileURL::file(path);
    }
    // Moves an item into the Trash as a mover would, under the name given.
    std::string toTrash(const FileURL& url, const std::string& name) const {
        const std::string destination = trash() + "/" + name;
        fs::rename(url.path, destination);
        return destination;
    }
    std::vector<JournalRecovery::Recovered> recover(JournalRecovery::Limits limits = {}) const {
        return JournalRecovery::recover(state(), [this] { return std::vector<std::string>{trash()}; }, limits);
    }
    std::vector<std::string> stateEntries() const {
        std::vector<std::string> names;
        if (!fs::exists(state())) return names;
        for (const auto& entry : fs::directory_iterator(state())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string journalFile(const std::string& name, const std::string& bytes) const {
        const std::string path = state() + "/" + RemovalJournal::namePrefix + name + RemovalJournal::nameSuffix;
        fixture::writeFile(path, bytes);
        return path;
    }
    static std::string header(const std::string& recordID) {
        Json line = Json::object();
        line["recordID"] = recordID;
        line["startedAt"] = 800'000'000.0;
        line["preRemovalSnapshot"] = preRemoval();
        return line.dump() + "\n";
    }
    static std::string intent(const std::string& path, std::uint64_t device, std::uint64_t inode) {
        Json line = Json::object();
        line["intent"] = FileURL::file(path).absoluteString();
        line["device"] = device;
        line["inode"] = inode;
        return line.dump() + "\n";
    }
    static std::string intentOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0);
        return intent(path, info.st_dev, info.st_ino);
    }

    TemporaryFolder home;
};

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
    toTrash(renamedInTrash, "ren amed 2.plist");
    // Moved and recorded.
    journal->recordIntent(withDoneLine);
    journal->recordMove(moved(withDoneLine, toTrash(withDoneLine, "done.plist")));
    // Gone from its origin, but not to the Trash; and an origin that holds another item again,
    // which a forged journal could claim for any item of the Trash.
    journal->recordIntents({movedElsewhere, replacedAtOrigin});
    fs::rename(movedElsewhere.path, home.path() + "/elsewhere.plist");
    toTrash(replacedAtOrigin, "replaced.plist");
    fixture::writeFile(replacedAtOrigin.path, "a new file where the old one was");
    // Also a moved item the journal never intended, and a torn last line.
    toTrash(item("unnamed.plist"), "unnamed.plist");
    const std::string path = journal->path();
    journal.reset();  // the process dies: the lock goes, the file stays
    std::ofstream(path, std::ios::app) << R"({"intent":"fi)";

    auto found = recover();

    ASSERT_EQ(found.size(), 1u);
    const UninstallRecord& record = found[0].record;
    EXPECT_EQ(record.id, recordID);
    EXPECT_EQ(record.createdAt, started);
    EXPECT_EQ(record.identity.name, "Alpha");
    std::vector<std::pair<std::string, std::string>> operations;
    for (const auto& operation : record.operations) {
        EXPECT_TRUE(operation.succeeded);
        operations.emplace_back(operation.originalURL.path, operation.trashedURL->path);
    }
    const std::string realTrash = fs::canonical(trash()).string();
    EXPECT_EQ(operations, (std::vector<std::pair<std::string, std::string>>{
                              {renamedInTrash.path, realTrash + "/ren amed 2.plist"},
                              {withDoneLine.path, realTrash + "/done.plist"}}));
    // The snapshot names nothing the record does not.
    ASSERT_EQ(record.preRemovalSnapshot.findings.size(), 2u);
    EXPECT_FALSE(record.postRemovalSnapshot.has_value());
    EXPECT_FALSE(record.backgroundServiceOperations.has_value());

    // Held until the record is kept; then it goes.
    EXPECT_TRUE(recover().empty()) << "a journal held by this process is skipped";
    found[0].journal->finish();
    EXPECT_EQ(stateEntries(), std::vector<std::string>{});
}

TEST_F(RemovalJournalTest, AJournalThatNamesNothingInTheTrashAddsNothingAndGoes) {
    struct stat passwd {};
    ASSERT_EQ(::lstat("/etc/passwd", &passwd), 0);
    const FileURL trashedElsewhere = item("gone.plist");
    struct stat gone {};
    ASSERT_EQ(::lstat(trashedElsewhere.path.c_str(), &gone), 0);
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
        journalFile("hostile", header(makeUuidString()) + c.lines);
        EXPECT_TRUE(recover().empty());
        EXPECT_EQ(stateEntries(), std::vector<std::string>{});
    }
    EXPECT_TRUE(fs::exists("/etc/passwd"));
    EXPECT_TRUE(fs::exists(inTrash));
}

TEST_F(RemovalJournalTest, WhatIsNotAJournalOfOursIsSetAsideOnceAndAnEmptyOneGoes) {
    const std::string valid = header(makeUuidString());
    const struct {
        const char* label;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"sparse zeros",
         [](const std::string& path) {
             fixture::writeFile(path, "");
             fs::resize_file(path, std::size_t{64} << 20);
         }},
        {"not JSON", [](const std::string& path) { fixture::writeFile(path, "not json\n"); }},
        {"a header without a record id", [](const std::string& path) { fixture::writeFile(path, "{\"startedAt\":1}\n"); }},
        {"a header cut short", [&](const std::string& path) { fixture::writeFile(path, valid.substr(0, 40)); }},
        {"a relative origin",
         [&](const std::string& path) {
             fixture::writeFile(path, valid + R"({"intent":"file://relative","device":1,"inode":1})" "\n");
         }},
        {"a bad line before a good one",
         [&](const std::string& path) { fixture::writeFile(path, valid + "{\"what\":1}\n" + intentOf("/etc/passwd")); }},
        {"a link", [](const std::string& path) { fs::create_symlink("/etc/passwd", path); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(state());
        fs::create_directories(state());
        const std::string path = state() + "/" + RemovalJournal::namePrefix + "junk" + RemovalJournal::nameSuffix;
        c.make(path);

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
    ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), -1);

    EXPECT_TRUE(recover().empty());
    EXPECT_TRUE(fs::exists(journal->path()));

    journal.reset();
    EXPECT_EQ(recover().size(), 1u);
}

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
    fewBytes.bytes = fs::file_size(state() + "/" + stateEntries()[0]) * 2 + 10;
    EXPECT_EQ(recover(fewBytes).size(), 2u) << "the rest wait for the next start";

    JournalRecovery::Limits fewIntents;
    fewIntents.intentsPerJournal = 0;
    EXPECT_TRUE(recover(fewIntents).empty());
    EXPECT_FALSE(JournalRecovery::anyLeft(state())) << "journals naming nothing moved go";
}

}  // namespace
}  // namespace corvanta
