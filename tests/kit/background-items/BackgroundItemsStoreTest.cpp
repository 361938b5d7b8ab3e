/*
 * Checks the reader that turns a folder of versioned background-item stores into records, a status
 * and the scopes it saw. The tests write archives made by a builder into a temporary folder, load
 * it and compare the result; the naming, scope and flag rules are checked without a folder. The
 * status separates a complete load from a partial one, from store files that cannot be used and
 * from a folder without a store. Many tests sit at a limit on entries, files, bytes, records,
 * scopes or item visits, where one more step changes the status.
 */
#include "kit/background-items/BackgroundItemsStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit/background-items/LoginScopeIdentity.h"
#include "platform/foundation/FileIO.h"
#include "platform/foundation/Uuid.h"
#include "testing/BackgroundItemArchiveBuilder.h"
#include "testing/FixtureFiles.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using Store = BackgroundItemsStore;
using Status = BackgroundItemStoreStatus;

const std::string userScope = "0A1B2C3D-0000-4000-8000-00000000AAAA";
const std::string otherScope = "0A1B2C3D-0000-4000-8000-00000000BBBB";
const std::string systemScope = "FFFFEEEE-DDDD-CCCC-BBBB-AAAA00000000";

std::string lowerCase(std::string text) {
    // The cast matters because std::tolower is undefined for negative values other than EOF, which
    // a plain char can hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A version-16 store: one item per scope, each named after its scope.
std::string v16Store(const std::vector<std::string>& scopes, PlistFormat format = PlistFormat::binary) {
    BackgroundItemArchiveBuilder store;
    std::vector<std::pair<PlistValue, std::vector<PlistValue>>> entries;
    for (const auto& scope : scopes) {
        // The leading "8." is part of the stored identifier but not of the label: the loaded
        // record's label is "com.example." followed by the scope.
        const auto item = store.item({.identifier = "8.com.example." + scope, .type = 8});
        entries.emplace_back(store.scopeText(scope), std::vector<PlistValue>{item});
    }
    return store.v16Store(std::move(entries), format);
}

// The scope inside the archive is chosen separately from the file name given to put, so a test can
// make the two disagree.
std::string scopeArchive(const std::string& innerScope, const std::string& identifier) {
    BackgroundItemArchiveBuilder store;
    const auto item = store.item({.identifier = identifier});
    return store.scopeArchive(store.scopeBytes(innerScope), {item}, PlistFormat::xml);
}

// Builds a store that names scopes but holds no items; the items are expected in one file per
// scope beside it.
std::string scopeIndex(const std::vector<std::string>& scopes) {
    BackgroundItemArchiveBuilder store;
    std::vector<PlistValue> keys;
    for (const auto& scope : scopes) keys.push_back(store.scopeText(scope));
    return store.scopeIndex(std::move(keys), PlistFormat::binary);
}

class BackgroundItemsStoreTest : public ::testing::Test {
protected:
    // Writing a name again replaces the file, which several tests use to change a store between
    // two loads.
    std::string put(const std::string& name, const std::string& bytes) {
        const std::string path = folder.path() + "/" + name;
        fixture::writeFile(path, bytes);
        return path;
    }
    // The statuses compared with this result are positional. Parsed{16, 1} means version 16 with
    // one file read; Degraded{16, 1, 3, false} means one file read, three skipped and no limit
    // that ended the load early.
    BackgroundItemsLoadResult load(const std::optional<std::string>& scope = userScope) {
        return Store::loadDetailed(folder.path(), scope);
    }
    TemporaryFolder folder;
};

TEST(BackgroundItemsStoreNames, StoreFileNames) {
    using Name = Store::StoreFileName;
    // The whole name must match, with exact case and nothing after ".btm". A version may have
    // leading zeros, so 0001 is 1, but five digits are refused. A scope suffix must be a UUID and
    // comes back in upper case, even when the name has it in lower case.
    const std::pair<std::string, std::optional<Name>> cases[] = {
        {"BackgroundItems-v16.btm", Name{16, std::nullopt}},
        {"BackgroundItems-v18-" + lowerCase(userScope) + ".btm", Name{18, userScope}},
        {"BackgroundItems-v0001.btm", Name{1, std::nullopt}},
        {"BackgroundItems-v12345.btm", std::nullopt},
        {"BackgroundItems-v16-.btm", std::nullopt},
        {"BackgroundItems-v16-x.btm", std::nullopt},
        {"BackgroundItems-v.btm", std::nullopt},
        {"BackgroundItems-v1a.btm", std::nullopt},
        {"BackgroundItems-v16.btm.bak", std::nullopt},
        {"backgrounditems-v16.btm", std::nullopt},
        {"BackgroundItems-v16-" + userScope + "-x.btm", std::nullopt},
        {"BackgroundItems-v1" + std::string(107, '0') + ".btm", std::nullopt},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(Store::parseStoreFileName(name), expected) << name;
}

TEST(BackgroundItemsStoreNames, OwnerCandidatesDropHyphenatedSuffixes) {
    // Candidates come from the part after the last dot, shortest first, and the identifier itself
    // is not among them. "Tool-Helper-Agent" thus gives "Tool" and "Tool-Helper". In "a.b.-x-y"
    // the empty piece before the first hyphen yields no candidate and its hyphen is dropped,
    // leaving "a.b.x". An identifier without dots yields nothing.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"com.example.Tool-Helper-Agent", {"com.example.Tool", "com.example.Tool-Helper"}},
        {"com.example.Tool", {}},
        {"a.b.-x-y", {"a.b.x"}},
        {"nodots-a-b", {}},
        {"a.b-", {"a.b"}},
    };
    for (const auto& [identifier, expected] : cases) {
        EXPECT_EQ(Store::hyphenStrippedOwnerCandidates(identifier), expected) << identifier;
    }
}

TEST(BackgroundItemsStoreNames, ScopeClassification) {
    using Kind = BackgroundItemScopeKind;
    const std::optional<std::string> none;
    // Inputs are the scope inside the file, the scope in its name and the current user's scope;
    // the last two fields are the expected result.
    struct Case {
        std::optional<std::string> body, fileName, current;
        std::optional<std::string> scope;
        Kind kind;
    };
    // The inner scope is trimmed and put in upper case before comparing, and a blank one counts as
    // absent. If it disagrees with the file name it is still reported, but the kind drops to
    // unknown. A scope known from the file name alone also stays unknown, even when it equals the
    // current user's. The system scope needs no current user to be recognised.
    const Case cases[] = {
        {" " + lowerCase(userScope) + "\n", none, userScope, userScope, Kind::currentUser},
        {userScope, userScope, lowerCase(userScope), userScope, Kind::currentUser},
        {otherScope, none, userScope, otherScope, Kind::otherUser},
        {userScope, otherScope, userScope, userScope, Kind::unknown},
        {none, userScope, userScope, userScope, Kind::unknown},
        {" ", none, userScope, none, Kind::unknown},
        {"not-a-uuid", none, userScope, "NOT-A-UUID", Kind::unknown},
        {systemScope, none, none, systemScope, Kind::systemSentinel},
        {userScope, none, none, userScope, Kind::unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Store::classifyScope(c.body, c.fileName, c.current), std::make_pair(c.scope, c.kind)) << c.body.value_or("none");
    }
}

TEST(BackgroundItemsStoreNames, RecordFlagsAndGuidance) {
    BackgroundItemRecord record;
    // 11 is 8 + 2 + 1, so the bit worth 4 is clear; three of the flags below are set and one is
    // not.
    record.disposition = 11;
    EXPECT_TRUE(record.isEnabled());
    EXPECT_TRUE(record.isAllowed());
    EXPECT_FALSE(record.isHidden());
    EXPECT_TRUE(record.isNotified());
    record.type = 32;
    EXPECT_TRUE(record.isDeveloperContainer());
    EXPECT_FALSE(record.supportsUserLaunchdNeutralization());
    EXPECT_FALSE(record.isActionableScope());  // scope kind unknown
    record.scopeKind = BackgroundItemScopeKind::currentUser;
    EXPECT_TRUE(record.isActionableScope());   // no scope counts as no system scope
    // Differs from systemScope in case and in its last digit, yet still counts as a system scope.
    // That outweighs the currentUser kind set above, so the record stops being actionable.
    record.scopeUUID = "ffffeeee-dddd-cccc-bbbb-aaaa00000001";
    EXPECT_TRUE(record.isWellKnownSystemScope());
    EXPECT_FALSE(record.isActionableScope());
    // An empty path does not start with a slash either, but it must not be reported as relative.
    record.executablePath = "";
    EXPECT_FALSE(record.executablePathIsRelative());

    EXPECT_EQ(toString(BackgroundItemScopeKind::systemSentinel), "systemSentinel");
    EXPECT_EQ(fromString<BackgroundItemScopeKind>("otherUser"), BackgroundItemScopeKind::otherUser);
    EXPECT_EQ(fromString<BackgroundItemScopeKind>("current"), std::nullopt);

    const MatchEvidence guidance = Store::removalGuidance("com.example.agent");
    EXPECT_EQ(guidance.kind, EvidenceKind::removalGuidance);
    EXPECT_EQ(guidance.weight, 0);
    EXPECT_TRUE(isUuidString(guidance.id));
    // The explanation is the same for a different identifier, so the text does not depend on which
    // item it is attached to.
    EXPECT_EQ(guidance.explanation, Store::removalGuidance("other").explanation);
    EXPECT_TRUE(guidance.explanation.starts_with("Turning this off stops it from running at login"));
}

TEST(BackgroundItemsStoreNames, LoginScopeComesFromTheProvider) {
    // The provider's answer is brought to upper case so that it can be compared with stored
    // scopes. Text that is not a UUID, or no answer, gives no scope at all.
    EXPECT_EQ(LoginScopeIdentity::scopeFrom([] { return lowerCase(userScope); }), userScope);
    EXPECT_EQ(LoginScopeIdentity::scopeFrom([] { return std::string("not a uuid"); }), std::nullopt);
    EXPECT_EQ(LoginScopeIdentity::scopeFrom([] { return std::nullopt; }), std::nullopt);
    EXPECT_EQ(LoginScopeIdentity::currentUserScopeUUID(), LoginScopeIdentity::userGuid(::getuid()));
}

// Without an identity of its own the current user's scope could never be read outside tests.
TEST(BackgroundItemsStoreNames, EachUserHasAStableScopeOfTheirOwn) {
    const std::string first = LoginScopeIdentity::userGuid(501);
    EXPECT_TRUE(isUuidString(first));
    EXPECT_EQ(first, canonicalUuidString(first));
    // Index 14 is the version digit of a UUID: eight digits, a hyphen, four digits and another
    // hyphen come before it.
    EXPECT_EQ(first[14], '5');  // name-based: nothing random, nothing stored
    EXPECT_EQ(LoginScopeIdentity::userGuid(501), first);
    EXPECT_NE(LoginScopeIdentity::userGuid(502), first);
    EXPECT_EQ(LoginScopeIdentity::scopeFrom(LoginScopeIdentity::directoryServiceGuid),
              LoginScopeIdentity::userGuid(::getuid()));
}

TEST_F(BackgroundItemsStoreTest, MissingAndEmptyFoldersHaveNoStore) {
    // A folder that does not exist gives the same status as one that merely holds no store file,
    // as the second check shows.
    EXPECT_EQ(Store::loadDetailed(folder.path() + "/missing", userScope), (BackgroundItemsLoadResult{{}, {Status::StoreMissing{}}, {}}));
    put("notes.txt", "x");
    EXPECT_EQ(load().status, Status{Status::StoreMissing{}});
}

TEST_F(BackgroundItemsStoreTest, TooManyVisibleEntries) {
    put("BackgroundItems-v16.btm", v16Store({userScope}));
    // With the store itself this makes 4,096 visible entries, which is still accepted. The ten
    // hidden files are not counted, otherwise the first load would fail. One more visible file
    // makes 4,097, and then nothing is read, not even the valid store.
    for (int i = 0; i < 4095; ++i) put("f" + std::to_string(i), "");
    for (int i = 0; i < 10; ++i) put(".hidden" + std::to_string(i), "");
    EXPECT_EQ(load().status, (Status{Status::Parsed{16, 1}}));
    put("one-too-many", "");
    EXPECT_EQ(load(), (BackgroundItemsLoadResult{{}, {Status::DirectoryEntryLimitExceeded{}}, {}}));
}

TEST_F(BackgroundItemsStoreTest, ReadsOnlyTheHighestVersion) {
    put("BackgroundItems-v16.btm", v16Store({otherScope}));
    // Both files have the same inner layout, so the version in the status comes from the file
    // name. The result holds nothing of the version 16 file: otherScope is missing from the scopes
    // seen.
    put("BackgroundItems-v18.btm", v16Store({userScope, systemScope}, PlistFormat::xml));
    const auto result = load();
    EXPECT_EQ(result.status, (Status{Status::Parsed{18, 1}}));
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[0].label, "com.example." + userScope);
    EXPECT_EQ(result.records[0].scopeKind, BackgroundItemScopeKind::currentUser);
    EXPECT_EQ(result.scopesSeen, (std::vector<std::string>{userScope, systemScope}));
    EXPECT_EQ(Store::load(folder.path(), userScope), result.records);

    // A higher number takes over at once, so the choice is not tied to a fixed list of versions.
    put("BackgroundItems-v21.btm", v16Store({otherScope}));
    EXPECT_EQ(load().status, (Status{Status::Parsed{21, 1}}));
}

TEST_F(BackgroundItemsStoreTest, UnusableFilesAreSkipped) {
    put("BackgroundItems-v16.btm", "");
    put("BackgroundItems-v16-" + userScope + ".btm", "not a property list");
    const std::string big = put("BackgroundItems-v16-" + otherScope + ".btm", "");
    // Truncating upwards makes the file one byte too large without writing any data.
    ASSERT_EQ(::truncate(big.c_str(), Store::maxFileBytes + 1), 0);
    ASSERT_EQ(::symlink("/etc/hostname", (folder.path() + "/BackgroundItems-v16-" + systemScope + ".btm").c_str()), 0);
    const auto result = load();
    // The names are listed in byte order, where "-" comes before ".", so the plain store is last
    // although it was created first.
    EXPECT_EQ(result.status, (Status{Status::UnreadableShape{16, {"BackgroundItems-v16-" + userScope + ".btm", "BackgroundItems-v16-" + otherScope + ".btm",
                                                                  "BackgroundItems-v16-" + systemScope + ".btm", "BackgroundItems-v16.btm"}}}));
    EXPECT_TRUE(result.records.empty());
    EXPECT_TRUE(result.scopesSeen.empty());

    // Once one file can be used the status changes from unreadable to degraded: one read, three
    // skipped.
    put("BackgroundItems-v16.btm", v16Store({userScope}));
    EXPECT_EQ(load().status, (Status{Status::Degraded{16, 1, 3, false}}));
}

TEST_F(BackgroundItemsStoreTest, AtMost64FilesAreRead) {
    std::string prefix = "0A1B2C3D-0000-4000-8000-0000000000";
    for (int i = 0; i < 65; ++i) {
        // Padding to two digits keeps each name a full UUID and makes name order equal number
        // order. Files 0 to 63 are therefore the ones read, and the last label is "item63".
        const std::string scope = prefix + (i < 10 ? "0" : "") + std::to_string(i);
        put("BackgroundItems-v16-" + scope + ".btm", scopeArchive(scope, "1.item" + std::to_string(i)));
    }
    const auto result = load();
    // The 65th file is reported by the final flag and not in the skipped count, which stays at 0.
    EXPECT_EQ(result.status, (Status{Status::Degraded{16, 64, 0, true}}));
    EXPECT_EQ(result.records.size(), 64u);
    EXPECT_EQ(result.records.back().label, "item63");
}

TEST_F(BackgroundItemsStoreTest, AFileThatWouldPassTheByteBudgetIsSkipped) {
    for (const char* scope : {"0A1B2C3D-0000-4000-8000-000000000001", "0A1B2C3D-0000-4000-8000-000000000002", "0A1B2C3D-0000-4000-8000-000000000003"}) {
        BackgroundItemArchiveBuilder store;
        const auto item = store.item({.identifier = "1.big"});
        // The padding is in the archive but no item refers to it. It makes each file slightly
        // larger than 12 MiB: two fit in the 32 MiB budget, a third would bring the total above 36
        // MiB. Because the budget is not used up, that file counts as skipped and the truncation
        // flag stays false.
        store.archive().add(PlistData{std::string(12 * 1024 * 1024, 'b')});
        put(std::string("BackgroundItems-v16-") + scope + ".btm", store.scopeArchive(store.scopeText(scope), {item}, PlistFormat::binary));
    }
    const auto result = load();
    EXPECT_EQ(result.status, (Status{Status::Degraded{16, 2, 1, false}}));
    EXPECT_EQ(result.records.size(), 2u);
}

TEST_F(BackgroundItemsStoreTest, AFullByteBudgetEndsTheLoad) {
    const std::string store = v16Store({userScope});
    put("BackgroundItems-v16.btm", store);
    const std::string prefix = "BackgroundItems-v16-0A1B2C3D-0000-4000-8000-00000000000";
    // Sparse files read whole: with the store they fill the 32 MiB exactly, so the third is never read.
    ASSERT_EQ(::truncate(put(prefix + "1.btm", "").c_str(), Store::maxFileBytes), 0);
    // With s for the store's size, the sum is 16 MiB + (16 MiB - s) + s = 32 MiB. The two
    // zero-filled files are no property lists and count as skipped, but their bytes still use up
    // the budget. The third file shows up only in the truncation flag.
    ASSERT_EQ(::truncate(put(prefix + "2.btm", "").c_str(), Store::maxFileBytes - static_cast<off_t>(store.size())), 0);
    put(prefix + "3.btm", scopeArchive("0A1B2C3D-0000-4000-8000-000000000003", "1.never-read"));
    const auto result = load();
    EXPECT_EQ(result.status, (Status{Status::Degraded{16, 1, 2, true}}));
    EXPECT_EQ(result.records.size(), 1u);
}

TEST_F(BackgroundItemsStoreTest, ScopeIndexAnnouncesScopedFiles) {
    put("BackgroundItems-v16.btm", scopeIndex({userScope, otherScope}));
    put("BackgroundItems-v16-" + userScope + ".btm", scopeArchive(userScope, "8.com.example.mine"));
    auto result = load();
    // The index is not counted as a read file. The one read is the user's own, and the one skipped
    // is otherScope's file, which the index announces but the folder does not have yet.
    EXPECT_EQ(result.status, (Status{Status::Degraded{16, 1, 1, false}}));
    EXPECT_EQ(result.scopesSeen, (std::vector<std::string>{userScope, otherScope}));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(result.records[0].scopeKind, BackgroundItemScopeKind::currentUser);

    put("BackgroundItems-v16-" + otherScope + ".btm", scopeArchive(otherScope, "8.com.example.theirs"));
    result = load();
    EXPECT_EQ(result.status, (Status{Status::Parsed{16, 2}}));
    EXPECT_EQ(result.records[1].scopeKind, BackgroundItemScopeKind::otherUser);

    // Loaded alone, the index gives no records, because loadFile does not go on to the files it
    // announces.
    EXPECT_TRUE(Store::loadFile(folder.path() + "/BackgroundItems-v16.btm", userScope).empty());
}

TEST_F(BackgroundItemsStoreTest, AnInnerScopeThatDiffersFromTheNameWins) {
    const std::string path = put("BackgroundItems-v16-" + userScope + ".btm", scopeArchive(otherScope, "8.com.example.x"));
    const auto records = load().records;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].scopeUUID, otherScope);
    // The scope inside the file is reported, but since the name says otherwise the record is not
    // assigned to a user. loadFile applies the same rule to a single path.
    EXPECT_EQ(records[0].scopeKind, BackgroundItemScopeKind::unknown);
    EXPECT_EQ(Store::loadFile(path, userScope), records);
    EXPECT_EQ(Store::loadFile(folder.path() + "/missing.btm", userScope), std::vector<BackgroundItemRecord>{});
}

TEST_F(BackgroundItemsStoreTest, WithoutTheUsersScopeOnlyTheSystemScopeIsKnown) {
    put("BackgroundItems-v16.btm", v16Store({userScope, systemScope}));
    const auto records = load(std::nullopt).records;
    ASSERT_EQ(records.size(), 2u);
    // With no current scope to compare against, a user's item must not be called another user's,
    // so it stays unknown.
    EXPECT_EQ(records[0].scopeKind, BackgroundItemScopeKind::unknown);
    EXPECT_EQ(records[1].scopeKind, BackgroundItemScopeKind::systemSentinel);
}

// A store of `scopes` scopes holding `perScope` references to one shared item each; the item has
// `subItems` references to one nameless item, which costs a visit and gives no record.
std::string sharedItemStore(int scopes, int perScope, int subItems = 0) {
    BackgroundItemArchiveBuilder store;
    // It has no identifier, which is why visiting it produces no record.
    const auto nameless = store.item({.type = 8});
    const auto item = store.item({.identifier = "1.item"});
    if (subItems > 0) {
        // Sub-items are attached after the item was created; the references placed in the scopes
        // below all lead to this one item, so a small file can demand a great many visits.
        store.archive().setEntry(item, "items", store.archive().array(std::vector<PlistValue>(static_cast<std::size_t>(subItems), nameless)));
    }
    std::vector<std::pair<PlistValue, std::vector<PlistValue>>> entries;
    for (int i = 0; i < scopes; ++i) {
        // The scope text is the same each time. Repeated scopes are not merged, so five of them
        // with 4,000 references give 20,000 records.
        entries.emplace_back(store.scopeText(userScope), std::vector<PlistValue>(static_cast<std::size_t>(perScope), item));
    }
    return store.v16Store(std::move(entries), PlistFormat::binary);
}

TEST_F(BackgroundItemsStoreTest, RecordLimitTruncatesOnlyWhenSomethingIsLeft) {
    put("BackgroundItems-v16.btm", sharedItemStore(5, 4000));
    auto result = load();
    EXPECT_EQ(result.records.size(), 20'000u);
    EXPECT_EQ(result.status, (Status{Status::Parsed{16, 1}}));

    // Six scopes hold 24,000 references, so the load stops at 20,000 records with work left over
    // and says so.
    put("BackgroundItems-v16.btm", sharedItemStore(6, 4000));
    result = load();
    EXPECT_EQ(result.records.size(), 20'000u);
    EXPECT_EQ(result.status, (Status{Status::Degraded{16, 1, 0, true}}));

    put("BackgroundItems-v16.btm", sharedItemStore(5, 4000));
    // The plain store is read first and fills the record limit exactly. The waiting scoped file
    // then turns a complete load into a truncated one, without being counted as skipped.
    put("BackgroundItems-v16-" + userScope + ".btm", scopeArchive(userScope, "1.more"));
    result = load();
    EXPECT_EQ(result.records.size(), 20'000u);
    EXPECT_EQ(result.status, (Status{Status::Degraded{16, 1, 0, true}}));
}

TEST_F(BackgroundItemsStoreTest, ScopeAndVisitLimitsTruncate) {
    // No scope holds an item here, so it is the number of scopes alone that cuts the load short.
    put("BackgroundItems-v16.btm", sharedItemStore(4097, 0));
    EXPECT_EQ(load().status, (Status{Status::Degraded{16, 1, 0, true}}));

    // 123 items of 4,096 sub-items each pass 500,000 item visits inside the last item.
    put("BackgroundItems-v16.btm", sharedItemStore(1, 122, 4096));
    EXPECT_EQ(load().status, (Status{Status::Parsed{16, 1}}));
    put("BackgroundItems-v16.btm", sharedItemStore(1, 123, 4096));
    EXPECT_EQ(load().status, (Status{Status::Degraded{16, 1, 0, true}}));
}

TEST_F(BackgroundItemsStoreTest, TruncatedFilesAreSkipped) {
    const std::string whole = v16Store({userScope, otherScope});
    // A binary property list keeps its trailer, which locates the object table, at the very end,
    // so each of these shortened copies has lost it. parse has to answer with an empty list
    // wherever the cut falls.
    for (std::size_t length = 1; length < whole.size(); length += 7) {
        EXPECT_TRUE(Store::parse(std::string_view(whole).substr(0, length), userScope).empty()) << length;
    }
    put("BackgroundItems-v16.btm", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(load().status, (Status{Status::UnreadableShape{16, {"BackgroundItems-v16.btm"}}}));
}

}  // namespace
}  // namespace corvanta
