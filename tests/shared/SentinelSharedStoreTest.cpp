/*
 * Exercises the store against real files in a temporary folder: creating them, changing them, and
 * coping with damaged or blocked ones. The fixture lays out the same path below its folder that
 * the default store uses below HOME, and tests either plant a file with writeState() or let the
 * store make its own. Results are then checked through load(), or through the raw text and file
 * modes where the file itself matters. A change that cannot be made must answer false and leave
 * the earlier text as it was.
 */
#include "shared/SentinelSharedStore.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Uses lstat, so a link is reported as itself and not as its target. A path that cannot be
// examined gives 0, which the last test uses to show that no lock file exists. The mask drops the
// file type and keeps the permission bits.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// The member order matters: store is built from statePath(), which reads folder, so folder must be
// declared, and thus constructed, first.
class SentinelSharedStoreTest : public ::testing::Test {
protected:
    std::string stateFolder() const { return folder.path() + "/Library/Application Support/Corvanta"; }
    std::string statePath() const { return stateFolder() + "/sentinel-shared.json"; }
    std::string lockPath() const { return stateFolder() + "/.sentinel-shared.lock"; }

    // A failed assertion here returns from this helper only; the calling test carries on.
    void writeState(const std::string& text) {
        ASSERT_TRUE(createDirectories(stateFolder(), 0700));
        ASSERT_TRUE(writeFileAtomically(statePath(), text));
    }
    // Any failed read gives "<missing>", which differs from every JSON text the tests compare
    // with.
    std::string stateText() const { return readFile(statePath(), 1 << 20).valueOr("<missing>"); }

    TemporaryFolder folder;
    SentinelSharedStore store{FileURL::file(statePath())};
};

TEST_F(SentinelSharedStoreTest, FirstAppendCreatesTheFolderLockAndFile) {
    EXPECT_EQ(store.load(), SentinelSharedState{});
    EXPECT_EQ(store.load().schemaVersion, 1);
    // Loading alone must leave nothing on disk, not even the folder.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{});

    ::umask(022);
    EXPECT_TRUE(store.appendOffered("com.example.foo", SentinelSharedStore::offeredCap));
    // A umask of 022 takes away only write permission for group and others, turning 0777 into 0755
    // and 0666 into 0644. The tighter 0700 and 0600 must therefore come from the store itself.
    EXPECT_EQ(modeOf(stateFolder()), 0700u);
    EXPECT_EQ(modeOf(lockPath()), 0600u);
    EXPECT_EQ(store.load(), (SentinelSharedState{1, {}, {"com.example.foo"}}));
    // Compared as parsed JSON, so spacing in the file does not matter.
    EXPECT_EQ(Json::parse(stateText()),
              Json::parse(R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["com.example.foo"]})"));
}

TEST_F(SentinelSharedStoreTest, DerivesTheLockBesideTheStateFile) {
    EXPECT_EQ(store.storeURL().path, statePath());
    EXPECT_EQ(store.lockURL().path, lockPath());

    ScopedEnvironment home("HOME", folder.path());
    EXPECT_EQ(SentinelSharedStore::defaultStoreURL().path, statePath());
    EXPECT_EQ(SentinelSharedStore().lockURL().path, lockPath());
}

// After id0 to id63 the list is full. Repeating id3 moves it to the end without growing the list,
// so id0 stays in front; "new" would make 65 entries, so id0 falls out and id1 leads.
TEST_F(SentinelSharedStoreTest, AppendOfferedMovesRepeatsToTheEndAndKeepsTheNewest) {
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(store.appendOffered("id" + std::to_string(i), 64));
    ASSERT_TRUE(store.appendOffered("id3", 64));
    auto offered = store.load().recentlyOfferedBundleIDs;
    ASSERT_EQ(offered.size(), 64u);
    EXPECT_EQ(offered.front(), "id0");
    EXPECT_EQ(offered.back(), "id3");
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "id3"), 1);

    ASSERT_TRUE(store.appendOffered("new", 64));
    offered = store.load().recentlyOfferedBundleIDs;
    ASSERT_EQ(offered.size(), 64u);
    EXPECT_EQ(offered.front(), "id1");
    EXPECT_EQ(offered.back(), "new");

    // The cap belongs to the call, not to the file: a cap of 2 cuts the 64 stored entries down to
    // the two newest.
    ASSERT_TRUE(store.appendOffered("last", 2));
    EXPECT_EQ(store.load().recentlyOfferedBundleIDs, (std::vector<std::string>{"new", "last"}));
}

TEST_F(SentinelSharedStoreTest, ReplacesSelfMovesAsGivenAndKeepsTheRest) {
    writeState(R"({"schemaVersion": 7, "selfMoves": [], "recentlyOfferedBundleIDs": ["a"], "future": true})");
    EXPECT_EQ(store.load().schemaVersion, 7);
    // Neither sorted by path nor by date, so a store that reordered the moves would fail. Both
    // dates have fractions that binary floating point holds exactly.
    const std::vector<SelfMovedApp> moves{{"/Applications/B.app", "B.app", dateFromReferenceSeconds(2.25)},
                                          {"/Applications/A.app", "A.app", dateFromReferenceSeconds(1.5)}};
    ASSERT_TRUE(store.replaceSelfMoves(moves));
    EXPECT_EQ(store.load(), (SentinelSharedState{7, moves, {"a"}}));
}

TEST_F(SentinelSharedStoreTest, UnreadableFilesReadAsDefaultAndAreReplacedByTheNextChange) {
    const char* unreadable[] = {
        "not json",
        R"({"schemaVersion": 1, "selfMoves": []})",
        R"({"schemaVersion": "1", "selfMoves": [], "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": 1.5, "selfMoves": [], "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": 1, "selfMoves": [{"bundlePath": "/a"}], "recentlyOfferedBundleIDs": []})",
        R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["a", 2]})",
        R"({"schemaVersion": 1, "selfMoves": {}, "recentlyOfferedBundleIDs": []})",
        R"([1, 2, 3])",
        "",
    };
    for (const char* text : unreadable) {
        SCOPED_TRACE(text);
        writeState(text);
        EXPECT_EQ(store.load(), SentinelSharedState{});
        // The append starts from the default state and salvages nothing: the "a" in one of the
        // texts above is gone, and only "b" remains.
        ASSERT_TRUE(store.appendOffered("b", 64));
        EXPECT_EQ(store.load(), (SentinelSharedState{1, {}, {"b"}}));
    }
}

TEST_F(SentinelSharedStoreTest, AnOversizedFileReadsAsDefault) {
    // Apart from its size, over 5 MiB, this text is a valid state.
    writeState(R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": [")" + std::string(5u << 20, 'x') +
               R"("]})");
    EXPECT_EQ(store.load(), SentinelSharedState{});
}

TEST_F(SentinelSharedStoreTest, FailedChangesAnswerFalseAndLeaveTheFile) {
    const std::string original = R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["kept"]})";
    writeState(original);

    // Text that is not valid UTF-8 cannot be encoded.
    EXPECT_FALSE(store.appendOffered("bad \xFF", 64));
    EXPECT_EQ(stateText(), original);

    // A lock path that is a folder, or a link, is never opened.
    ASSERT_EQ(::unlink(lockPath().c_str()), 0);
    // The unlink above succeeds only because the refused append had already created the lock file,
    // so the lock is taken before the text is encoded.
    ASSERT_EQ(::mkdir(lockPath().c_str(), 0700), 0);
    EXPECT_FALSE(store.appendOffered("x", 64));
    ASSERT_EQ(::rmdir(lockPath().c_str()), 0);
    // The link's target does not exist, so an open that followed the link and was allowed to
    // create would make a file outside the state folder.
    ASSERT_EQ(::symlink((folder.path() + "/elsewhere").c_str(), lockPath().c_str()), 0);
    EXPECT_FALSE(store.appendOffered("x", 64));
    EXPECT_EQ(stateText(), original);
}

TEST_F(SentinelSharedStoreTest, AnUnwritableFolderMeansNoLockAndNoChange) {
    const std::string original = R"({"schemaVersion": 1, "selfMoves": [], "recentlyOfferedBundleIDs": ["kept"]})";
    writeState(original);
    ASSERT_EQ(::chmod(stateFolder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(statePath().c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);

    // Giving up root cannot be undone, so a child does it and the test process keeps its rights.
    // The group is dropped before the user, because without root the group could no longer be
    // changed. The child leaves through _exit, which runs no destructors, so the temporary folder
    // stays for the parent to check and remove.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Without root the folder's permissions apply; as root, drop to an unprivileged user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(store.appendOffered("x", 64) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the change was written, 2: could not drop privileges";
    EXPECT_EQ(stateText(), original);
    EXPECT_EQ(modeOf(lockPath()), 0u) << "no lock file was created";
}

}  // namespace
}  // namespace corvanta
