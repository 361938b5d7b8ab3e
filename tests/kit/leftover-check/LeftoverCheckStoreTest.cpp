#include "kit/leftover-check/LeftoverCheckStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

class LeftoverCheckStoreTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::string stateFolder = folder.path() + "/Corvanta";
    LeftoverCheckStore store{FileURL::file(stateFolder + "/state.json")};

    std::string stored() const { return readFile(store.storeURL().path, 1 << 20).valueOr(""); }
    void write(const std::string& bytes) const {
        ASSERT_TRUE(createDirectories(stateFolder).ok());
        ASSERT_TRUE(writeFileAtomically(store.storeURL().path, bytes).ok());
    }
};

TEST_F(LeftoverCheckStoreTest, DefaultLocationsAndNoDiskAccessOnConstruction) {
    ScopedEnvironment home("HOME", folder.path());
    const LeftoverCheckStore defaultStore;
    EXPECT_EQ(defaultStore.storeURL().path, folder.path() + "/Library/Application Support/Corvanta/leftover-check.json");
    EXPECT_EQ(defaultStore.lockURL().path, folder.path() + "/Library/Application Support/Corvanta/.leftover-check.lock");
    EXPECT_EQ(store.lockURL().path, stateFolder + "/.leftover-check.lock");
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(LeftoverCheckStoreTest, SavesCompactAndLoadsBack) {
    EXPECT_EQ(store.load(), LeftoverCheckState{});
    const LeftoverCheckState state{1, dateFromReferenceSeconds(800'000'000.5),
                                   std::vector<std::string>{"/a", "/b \"x\""}};
    ASSERT_TRUE(store.save(state));
    EXPECT_EQ(stored(), R"({"lastCheckedAt":800000000.5,"reportedKeys":["/a","/b \"x\""],"schemaVersion":1})");
    EXPECT_EQ(store.load(), state);

    ASSERT_TRUE(store.save(LeftoverCheckState{}));
    EXPECT_EQ(stored(), R"({"schemaVersion":1})");
}

TEST_F(LeftoverCheckStoreTest, UnreadableStatesLoadFresh) {
    for (const std::string bytes :
         {R"({"lastCheckedAt":1})", R"({"schemaVersion":1,"lastCheckedAt":"2026-01-01T00:00:00Z"})",
          R"({"schemaVersion":1,"reportedKeys":[1]})", R"([])", "{", ""}) {
        SCOPED_TRACE(bytes);
        write(bytes);
        EXPECT_EQ(store.load(), LeftoverCheckState{});
    }
    write(R"({"schemaVersion":7,"lastCheckedAt":0,"other":true,"reportedKeys":[]})");
    EXPECT_EQ(store.load(), (LeftoverCheckState{7, dateFromReferenceSeconds(0), std::vector<std::string>{}}));
}

TEST_F(LeftoverCheckStoreTest, DatesBeyondTheClocksRangeLoadSaturated) {
    write(R"({"schemaVersion":1,"lastCheckedAt":1e300})");
    EXPECT_EQ(store.load().lastCheckedAt, dateFromReferenceSeconds(9.3e9));
    write(R"({"schemaVersion":1,"lastCheckedAt":-1e20})");
    EXPECT_EQ(store.load().lastCheckedAt, dateFromReferenceSeconds(-1e300));
}

TEST_F(LeftoverCheckStoreTest, KeysThatAreNotUtf8AreSkippedAndTheRestSaved) {
    const Date now = dateFromReferenceSeconds(800'000'000);
    ASSERT_TRUE(store.save(LeftoverCheckState{1, now, std::vector<std::string>{"/a", "/Caf\xE9", "/b"}}));
    EXPECT_EQ(store.load(), (LeftoverCheckState{1, now, std::vector<std::string>{"/a", "/b"}}));
}

TEST_F(LeftoverCheckStoreTest, FailedSaveAnswersFalse) {
    write("{}");
    const LeftoverCheckStore blocked{FileURL::file(store.storeURL().path + "/inside.json")};  // parent is a file
    EXPECT_FALSE(blocked.save(LeftoverCheckState{}));
    EXPECT_FALSE(blocked.acquireLock().has_value());
}

TEST_F(LeftoverCheckStoreTest, LockIsExclusiveEvenWithinOneProcess) {
    auto first = store.acquireLock();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(first->fd(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(store.lockURL().path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_FALSE(store.acquireLock().has_value());
    first->release();
    EXPECT_EQ(first->fd(), -1);
    first->release();  // harmless the second time

    auto second = store.acquireLock();
    ASSERT_TRUE(second.has_value());
    second.reset();  // dropping releases
    EXPECT_TRUE(store.acquireLock().has_value());
}

TEST_F(LeftoverCheckStoreTest, ResetWritesTheFreshStateOnlyUnderTheLock) {
    ASSERT_TRUE(store.save(LeftoverCheckState{1, dateFromReferenceSeconds(5), std::vector<std::string>{"/a"}}));
    {
        auto held = store.acquireLock();
        ASSERT_TRUE(held.has_value());
        EXPECT_FALSE(store.reset(3, 1));
        EXPECT_NE(store.load(), LeftoverCheckState{});
    }
    EXPECT_TRUE(store.reset(0, 1));
    EXPECT_EQ(stored(), R"({"schemaVersion":1})");
    EXPECT_TRUE(store.acquireLock().has_value());  // reset released its lock
}

}  // namespace
}  // namespace corvanta
