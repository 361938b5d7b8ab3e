/*
 * Checks how the state of the leftover check is kept in a small JSON file and guarded by a lock
 * file beside it. Each test gets its own temporary folder, and the raw file is written and read
 * past the store so that the exact bytes and damaged input can be tested. Loading answers a fresh
 * state when it cannot use the file, while saving, locking and resetting report failure through
 * their return value. A reset takes the lock itself, so a caller already holding it makes the
 * reset fail.
 */
#include "kit/leftover-check/LeftoverCheckStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/FileIO.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

class LeftoverCheckStoreTest : public ::testing::Test {
protected:
    // Declared first because the two members below are initialised from its path, in declaration
    // order.
    TemporaryFolder folder;
    std::string stateFolder = folder.path() + "/Corvanta";
    LeftoverCheckStore store{FileURL::file(stateFolder + "/state.json")};

    // A file that is missing or cannot be read comes back as an empty string.
    std::string stored() const { return readFile(store.storeURL().path, 2 << 20).valueOr(""); }
    // A failed ASSERT here leaves this helper but not the calling test, which then runs on.
    void write(const std::string& bytes) const {
        ASSERT_TRUE(createDirectories(stateFolder).ok());
        ASSERT_TRUE(writeFileAtomically(store.storeURL().path, bytes).ok());
    }
};

TEST_F(LeftoverCheckStoreTest, DefaultLocationsAndNoDiskAccessOnConstruction) {
    // HOME has to be changed before the default store is built, as its paths are expected under
    // the temporary folder.
    ScopedEnvironment home("HOME", folder.path());
    const LeftoverCheckStore defaultStore;
    EXPECT_EQ(defaultStore.storeURL().path, folder.path() + "/Library/Application Support/Corvanta/leftover-check.json");
    EXPECT_EQ(defaultStore.lockURL().path, folder.path() + "/Library/Application Support/Corvanta/.leftover-check.lock");
    EXPECT_EQ(store.lockURL().path, stateFolder + "/.leftover-check.lock");
    EXPECT_TRUE(folder.entries().empty());
}

TEST_F(LeftoverCheckStoreTest, SavesCompactAndLoadsBack) {
    EXPECT_EQ(store.load(), LeftoverCheckState{});
    // The half second and the quotation marks show that fractions and escaped characters survive
    // the round trip.
    const LeftoverCheckState state{1, dateFromReferenceSeconds(800'000'000.5),
                                   std::vector<std::string>{"/a", "/b \"x\""}};
    ASSERT_TRUE(store.save(state));
    EXPECT_EQ(stored(), R"({"lastCheckedAt":800000000.5,"reportedKeys":["/a","/b \"x\""],"schemaVersion":1})");
    EXPECT_EQ(store.load(), state);

    // Unset members are left out of the file rather than written as null.
    ASSERT_TRUE(store.save(LeftoverCheckState{}));
    EXPECT_EQ(stored(), R"({"schemaVersion":1})");
}

TEST_F(LeftoverCheckStoreTest, UnreadableStatesLoadFresh) {
    // Well formed and worth reading but for its size or its nesting.
    const std::string checked = R"({"schemaVersion":1,"lastCheckedAt":0)";
    // The fragment lacks its closing brace. Adding it and as many spaces as the limit allows gives
    // valid JSON that is too long by the length of the text before the padding.
    const std::string oversized = checked + "}" + std::string(LeftoverCheckStore::maximumFileBytes, ' ');
    const std::string tooDeep = checked + R"(,"other":)" + std::string(100, '[') + std::string(100, ']') + "}";
    const std::vector<std::string> unreadable{R"({"lastCheckedAt":1})",
                                              R"({"schemaVersion":1,"lastCheckedAt":"2026-01-01T00:00:00Z"})",
                                              R"({"schemaVersion":1,"reportedKeys":[1]})",
                                              "[]",
                                              "{",
                                              "",
                                              oversized,
                                              tooDeep};
    for (const auto& bytes : unreadable) {
        SCOPED_TRACE(bytes.substr(0, 60));
        write(bytes);
        EXPECT_EQ(store.load(), LeftoverCheckState{});
    }
    ASSERT_EQ(std::remove(store.storeURL().path.c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer appears, so a plain open would
    // hang the test here.
    ASSERT_EQ(::mkfifo(store.storeURL().path.c_str(), 0600), 0);
    EXPECT_EQ(store.load(), LeftoverCheckState{}) << "a pipe in its place is not waited on";
    // An unfamiliar version number is kept, an unknown member is ignored, and an empty key list
    // stays distinct from an absent one.
    write(R"({"schemaVersion":7,"lastCheckedAt":0,"other":true,"reportedKeys":[]})");
    EXPECT_EQ(store.load(), (LeftoverCheckState{7, dateFromReferenceSeconds(0), std::vector<std::string>{}}));
}

TEST_F(LeftoverCheckStoreTest, DatesBeyondTheClocksRangeLoadSaturated) {
    // Converting an out-of-range double to an integer is undefined in C++, so the value must be
    // clamped first. The expected dates are themselves made from values past the range, which
    // avoids naming the limit.
    write(R"({"schemaVersion":1,"lastCheckedAt":1e300})");
    EXPECT_EQ(store.load().lastCheckedAt, dateFromReferenceSeconds(9.3e9));
    write(R"({"schemaVersion":1,"lastCheckedAt":-1e20})");
    EXPECT_EQ(store.load().lastCheckedAt, dateFromReferenceSeconds(-1e300));
}

TEST_F(LeftoverCheckStoreTest, KeysThatAreNotUtf8AreSkippedAndTheRestSaved) {
    const Date now = dateFromReferenceSeconds(800'000'000);
    // A lone E9 byte opens a UTF-8 sequence that is not completed, and JSON text cannot carry it.
    // One such path must not cost the whole save.
    ASSERT_TRUE(store.save(LeftoverCheckState{1, now, std::vector<std::string>{"/a", "/Caf\xE9", "/b"}}));
    EXPECT_EQ(store.load(), (LeftoverCheckState{1, now, std::vector<std::string>{"/a", "/b"}}));
}

TEST_F(LeftoverCheckStoreTest, ASaveKeepsWithinWhatLoadReadsByLeavingOutTheLastKeys) {
    const Date now = dateFromReferenceSeconds(800'000'000);
    // Each key is 18 + 6 + 180 = 204 bytes, or 207 with quotes and comma, so 6,000 of them need
    // about 1.24 million bytes and exceed the limit.
    std::vector<std::string> keys;
    for (int index = 0; index < 6'000; ++index) {
        keys.push_back("/h/Library/Caches/" + std::to_string(100'000 + index) + std::string(180, 'k'));
    }
    ASSERT_TRUE(store.save(LeftoverCheckState{1, now, keys}));

    EXPECT_LE(stored().size(), LeftoverCheckStore::maximumFileBytes);
    const auto loaded = store.load();
    EXPECT_EQ(loaded.lastCheckedAt, now);
    ASSERT_TRUE(loaded.reportedKeys);
    ASSERT_GT(loaded.reportedKeys->size(), 4'000u);
    ASSERT_LT(loaded.reportedKeys->size(), keys.size());
    EXPECT_TRUE(std::equal(loaded.reportedKeys->begin(), loaded.reportedKeys->end(), keys.begin()));
    // Putting back the first key that was dropped must break the limit, which proves that the save
    // cut no more than it had to.
    keys.resize(loaded.reportedKeys->size() + 1);
    EXPECT_GT(Json(LeftoverCheckState{1, now, keys}).dump().size(), LeftoverCheckStore::maximumFileBytes)
        << "no key was left out that fits";
}

TEST_F(LeftoverCheckStoreTest, FailedSaveAnswersFalse) {
    write("{}");
    const LeftoverCheckStore blocked{FileURL::file(store.storeURL().path + "/inside.json")};  // parent is a file
    EXPECT_FALSE(blocked.save(LeftoverCheckState{}));
    EXPECT_FALSE(blocked.acquireLock().has_value());
}

TEST_F(LeftoverCheckStoreTest, LockIsExclusiveEvenWithinOneProcess) {
    // Classic fcntl record locks do not conflict inside one process, so they would let the second
    // attempt below succeed.
    auto first = store.acquireLock();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(first->fd(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(store.lockURL().path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_FALSE(store.acquireLock().has_value());
    first->release();
    // The descriptor is cleared on release, so a repeated call cannot close a number that has
    // since been reused.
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
        // The inner block ends the lock's life before the second reset, which needs to take it.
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
