/*
 * Checks how BackgroundItemsStore recognizes keyed archives and turns them into records. Most
 * archives come from BackgroundItemArchiveBuilder, which adds objects to a table and refers to
 * them by index, and the fixture runs its tests on both the binary and the XML form. Other tests
 * break an archive on purpose, exceed a limit or call single helpers for URLs, references and
 * labels. Malformed input is expected to give absent fields or an empty result.
 */
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "kit/background-items/BackgroundItemWalk.h"
#include "kit/background-items/BackgroundItemsStore.h"
#include "platform/foundation/Uuid.h"
#include "platform/plist/PropertyList.h"
#include "testing/BackgroundItemArchiveBuilder.h"
#include "testing/RawBinaryPlist.h"

namespace corvanta {
namespace {

using Store = BackgroundItemsStore;
using Kind = Store::Container::Kind;

const std::string userScope = "0A1B2C3D-0000-4000-8000-00000000AAAA";
const std::string otherScope = "0A1B2C3D-0000-4000-8000-00000000BBBB";
// The parser treats this scope as the system's own, as opposed to that of a user.
const std::string systemScope = "FFFFEEEE-DDDD-CCCC-BBBB-AAAA00000000";

// Every TEST_P of this class runs once per format, with a new builder each time, so object indexes
// start afresh.
class BackgroundItemArchiveTest : public ::testing::TestWithParam<PlistFormat> {
protected:
    PlistFormat format() const { return GetParam(); }
    BackgroundItemArchiveBuilder store;
};

// The lambda names the two runs, so a failure shows which format it came from.
INSTANTIATE_TEST_SUITE_P(BothForms, BackgroundItemArchiveTest, ::testing::Values(PlistFormat::binary, PlistFormat::xml),
                         [](const auto& info) { return info.param == PlistFormat::binary ? "binary" : "xml"; });

// Covers each field of a record, sub-items and two scopes in one store. The helper is a single
// object in the table that is referred to from two places.
TEST_P(BackgroundItemArchiveTest, ReadsAVersion16StoreWithEveryField) {
    const auto helper = store.item({.identifier = "16.com.example.Tool.helper", .name = "Tool Helper", .type = 8});
    const auto agent = store.item({.identifier = "8.com.example.agent",
                                   .name = "Example Agent",
                                   .developerName = "Example Ltd",
                                   .teamIdentifier = "ABCDE12345",
                                   .bundleIdentifier = "com.example.Tool",
                                   .associatedBundleIdentifiers = {"com.example.Tool", "com.example.Other", "com.example.Tool"},
                                   .executablePath = "Contents/MacOS/agent",
                                   .url = "file:///Applications/Tool.app/",
                                   .container = "com.example.container",
                                   .type = 2056,
                                   .disposition = 11});
    // The parent shares its sub-item with another scope's list.
    const PlistValue parent = store.item({.identifier = "2.com.example.Tool", .name = "Tool"});
    // The entry is added afterwards so that it refers to the helper that already exists; listing a
    // sub-item in the fixture would describe it separately.
    store.archive().setEntry(parent, "items", store.archive().array({helper}));
    const std::string bytes = store.v16Store({{store.scopeText(userScope), {agent, parent}}, {store.scopeText(systemScope), {helper}}}, format());

    const Store::Container container = Store::container(bytes);
    EXPECT_EQ(container.kind, Kind::version16Store);
    const auto records = Store::parse(bytes, userScope);
    // Agent, parent and the system scope's helper. The sub-item is held by its parent and does not
    // count as a record of its own.
    ASSERT_EQ(records.size(), 3u);

    const BackgroundItemRecord& first = records[0];
    EXPECT_EQ(first.scopeUUID, userScope);
    EXPECT_EQ(first.scopeKind, BackgroundItemScopeKind::currentUser);
    EXPECT_EQ(first.identifier, "8.com.example.agent");
    // The label is the identifier without its leading number and dot.
    EXPECT_EQ(first.label, "com.example.agent");
    EXPECT_EQ(first.name, "Example Agent");
    EXPECT_EQ(first.developerName, "Example Ltd");
    EXPECT_EQ(first.teamIdentifier, "ABCDE12345");
    EXPECT_EQ(first.bundleIdentifier, "com.example.Tool");
    // The repeated "com.example.Tool" is dropped, and the first occurrence keeps its place.
    EXPECT_EQ(first.associatedBundleIdentifiers, (std::vector<std::string>{"com.example.Tool", "com.example.Other"}));
    EXPECT_EQ(first.executablePath, "Contents/MacOS/agent");
    EXPECT_TRUE(first.executablePathIsRelative());
    // Only the path of the file URL remains, without its trailing slash.
    EXPECT_EQ(first.registeredURLPath, "/Applications/Tool.app");
    EXPECT_EQ(first.container, "com.example.container");
    EXPECT_EQ(first.type, 2056);
    EXPECT_EQ(first.disposition, 11);
    EXPECT_TRUE(first.isActionableScope());

    ASSERT_EQ(records[1].subItems.size(), 1u);
    EXPECT_EQ(records[1].subItems[0].label, "com.example.Tool.helper");
    // A sub-item takes the scope of the list it was reached through. The same helper object has
    // userScope here and the system scope in records[2].
    EXPECT_EQ(records[1].subItems[0].scopeUUID, userScope);
    EXPECT_EQ(records[2].scopeKind, BackgroundItemScopeKind::systemSentinel);
    EXPECT_TRUE(records[2].isWellKnownSystemScope());
    EXPECT_FALSE(records[2].isActionableScope());
}

// These two shapes hold less than a full store: one has the items of a single scope, the other
// only the scopes.
TEST_P(BackgroundItemArchiveTest, ReadsASingleScopeArchiveAndAScopeIndex) {
    const auto item = store.item({.identifier = "8.com.example.agent", .type = 8});
    const std::string archive = store.scopeArchive(store.scopeBytes(userScope), {item}, format());
    EXPECT_EQ(Store::container(archive).kind, Kind::scopeArchive);
    const auto records = Store::parse(archive, std::nullopt);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].scopeUUID, userScope);
    EXPECT_EQ(records[0].scopeKind, BackgroundItemScopeKind::unknown);  // no current user's scope known

    BackgroundItemArchiveBuilder index;
    // The first key has spaces, a line break and lower-case letters around the same UUID as
    // userScope; it has to come out trimmed and in upper case. The second is stored as raw bytes
    // and must come out as text.
    const std::string indexBytes = index.scopeIndex({index.scopeText(" 0a1b2c3d-0000-4000-8000-00000000aaaa\n"), index.scopeBytes(otherScope)}, format());
    const auto container = Store::container(indexBytes);
    EXPECT_EQ(container.kind, Kind::scopeIndex);
    EXPECT_EQ(container.indexKeys, (std::vector<std::string>{userScope, otherScope}));
    // An index names scopes but holds no items, so parsing it gives no records although it is a
    // recognized container.
    EXPECT_TRUE(Store::parse(indexBytes, userScope).empty());
}

TEST_P(BackgroundItemArchiveTest, CyclesAndDepthEndSubItems) {
    // An item whose sub-items refer back to itself.
    const auto self = store.item({.identifier = "1.com.example.self"});
    // The reference can be set only now, because the item has to be in the table before it can
    // point to itself.
    store.archive().setEntry(self, "items", store.archive().array({self}));
    // A chain six items deep: the item at depth 4 keeps its fields but gets no sub-items.
    BackgroundItemFixture chain{.identifier = "1.level5"};
    // Wraps from the inside out: level5 goes into level4, that into level3, and so on, until
    // level0 is the outermost item.
    for (int level = 4; level >= 0; --level) chain = {.identifier = "1.level" + std::to_string(level), .items = {chain}};
    const auto deep = store.item(chain);
    const auto records = Store::parse(store.v16Store({{store.scopeText(userScope), {self, deep}}}, format()), userScope);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].label, "com.example.self");
    // The item is dropped where it recurs below itself, but is kept at the top.
    EXPECT_TRUE(records[0].subItems.empty());
    const BackgroundItemRecord* level = &records[1];
    // Four steps lead from level0 down to level4, where level5 has been cut off.
    for (int depth = 0; depth < 4; ++depth) {
        ASSERT_EQ(level->subItems.size(), 1u) << depth;
        level = &level->subItems[0];
    }
    EXPECT_EQ(level->label, "level4");
    EXPECT_TRUE(level->subItems.empty());
}

// An identifier or a name is enough for a record; a bundle identifier and a type without either
// are not. An item with only a name has no label, since a label is derived from the identifier.
TEST_P(BackgroundItemArchiveTest, ItemsNeedAnIdentifierOrAName) {
    const auto named = store.item({.name = "Only a name"});
    const auto neither = store.item({.bundleIdentifier = "com.example.nothing", .type = 8});
    const auto records = Store::parse(store.v16Store({{store.scopeText(userScope), {named, neither}}}, format()), userScope);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "Only a name");
    EXPECT_EQ(records[0].label, std::nullopt);
}

TEST_P(BackgroundItemArchiveTest, LongListsAreCut) {
    const auto leaf = store.item({.identifier = "1.leaf"});
    const auto parent = store.item({.identifier = "1.parent"});
    // All 5000 entries refer to the same object, so a small archive can describe a very long list.
    // The cut has to count entries, not distinct objects.
    store.archive().setEntry(parent, "items", store.archive().array(std::vector<PlistValue>(5000, leaf)));
    const std::string bytes = store.v16Store({{store.scopeText(userScope), {parent}}}, format());
    const auto container = Store::container(bytes);
    Store::Budget budget;
    // Called one level below parse, because the budget shows what was counted and whether anything
    // was cut.
    const auto records = Store::parseV16Store(container.entry(), container.objects(), userScope, budget);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].subItems.size(), 4096u);
    EXPECT_TRUE(budget.truncated);
    // The 4096 sub-items kept plus their parent. The record count below covers only the top level,
    // so it stays at 1.
    EXPECT_EQ(budget.itemsVisited, 4097);
    EXPECT_EQ(budget.recordsRead, 1);
    EXPECT_EQ(budget.scopesRead, 1);
}

// A raw UUID key must give the same text as a written one. It is not the scope passed as the
// current user's, so it counts as another user's.
TEST_P(BackgroundItemArchiveTest, ScopeKeysMayBeUuidBytes) {
    const auto item = store.item({.identifier = "1.a"});
    const auto records = Store::parse(store.v16Store({{store.scopeBytes(otherScope), {item}}}, format()), userScope);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].scopeUUID, otherScope);
    EXPECT_EQ(records[0].scopeKind, BackgroundItemScopeKind::otherUser);
}

TEST_P(BackgroundItemArchiveTest, RejectsArchivesOfNoKnownShape) {
    // Builds a valid store, lets the caller change one part of the root and writes it out again,
    // so each case differs from a good archive in that part alone.
    auto bytesWith = [&](auto shape) {
        BackgroundItemArchiveBuilder builder;
        const auto item = builder.item({.identifier = "1.a"});
        // Called to fill the builder's table; the bytes it returns are not needed.
        builder.v16Store({{builder.scopeText(userScope), {item}}}, format());
        PlistValue archive = builder.archive().archive();
        auto root = *archive.dictionary();
        shape(root);
        return format() == PlistFormat::binary ? binaryPropertyList(root) : xmlPropertyList(root);
    };
    const std::pair<std::string, std::string> cases[] = {
        {"other archiver", bytesWith([](auto& root) { root["$archiver"] = "NSArchiver"; })},
        {"top is an array", bytesWith([](auto& root) { root["$top"] = PlistValue::Array{}; })},
        {"objects not an array", bytesWith([](auto& root) { root["$objects"] = "x"; })},
        {"store is not a reference", bytesWith([](auto& root) { root["$top"] = PlistValue::Dictionary{{"store", PlistValue::Dictionary{}}}; })},
        {"store out of the table", bytesWith([](auto& root) { root["$top"] = PlistValue::Dictionary{{"store", PlistUid{999}}}; })},
        {"root is an array", format() == PlistFormat::binary ? binaryPropertyList(PlistValue::Array{}) : xmlPropertyList(PlistValue::Array{})},
        {"empty", ""},
        {"not a property list", "BackgroundItems"},
    };
    for (const auto& [name, bytes] : cases) {
        // Both entry points have to cope: container reports an unrecognized shape, and parse
        // returns an empty list. The empty input is covered as well.
        EXPECT_EQ(Store::container(bytes).kind, Kind::unrecognized) << name;
        EXPECT_TRUE(Store::parse(bytes, userScope).empty()) << name;
    }
}

// A version-16 store without items whose table is filled up to `tableSize` with "$null", assembled
// by hand: the regular writer is slow for huge tables under the sanitizers.
std::string paddedV16Store(std::uint32_t tableSize) {
    // These are positions in the raw object list below, not archive indexes: 6 is "$null", 7 the
    // store and 8 its dictionary by user. They become indexes 0, 1 and 2 of the table.
    std::vector<std::uint8_t> table = {6, 7, 8};
    // The size must be at least 3, or resize would cut off the store itself. Padding repeats one
    // object number, so the file gains table entries but no further objects.
    table.resize(tableSize, 6);
    // Dictionary pairs give the positions of key and value, so inserting an object shifts every
    // later number. The path runs from "$top" at 11 to "store" with UID 1, which is object 7; its
    // entry has UID 2, which is object 8, and that has empty keys and values.
    return rawBinaryPlist({
        rawDictionary({{1, 4}, {2, 5}, {3, 11}}),                                       // 0: root
        rawAsciiString("$archiver"), rawAsciiString("$objects"), rawAsciiString("$top"),  // 1-3
        rawAsciiString("NSKeyedArchiver"),                                               // 4
        rawArray(table),                                                                 // 5: the table
        rawAsciiString("$null"),                                                         // 6: table index 0
        rawDictionary({{9, 10}}),                                                        // 7: index 1, "store"
        rawDictionary({{12, 14}, {13, 14}}),                                             // 8: index 2, by user
        rawAsciiString("itemsByUserIdentifier"), rawUid(2),                              // 9, 10
        rawDictionary({{15, 16}}),                                                       // 11: $top
        rawAsciiString("NS.keys"), rawAsciiString("NS.objects"), rawArray({}),           // 12-14
        rawAsciiString("store"), rawUid(1),                                              // 15, 16
    });
}

// The smallest table proves that the handmade archive is valid at all, so the refusal of the last
// one is due to its size. The limit itself is still accepted.
TEST(BackgroundItemArchiveLimits, TablesOfMoreThan200000ObjectsAreRefused) {
    EXPECT_EQ(Store::container(paddedV16Store(3)).kind, Kind::version16Store);
    EXPECT_EQ(Store::container(paddedV16Store(Store::maxArchiveObjects)).kind, Kind::version16Store);
    EXPECT_EQ(Store::container(paddedV16Store(Store::maxArchiveObjects + 1)).kind, Kind::unrecognized);
}

TEST_P(BackgroundItemArchiveTest, KeysAndObjectsOfUnequalLengthAreNoStore) {
    const auto item = store.item({.identifier = "1.a"});
    store.v16Store({{store.scopeText(userScope), {item}}, {store.scopeText(otherScope), {item}}}, format());
    PlistValue archive = store.archive().archive();
    auto root = *archive.dictionary();
    auto objects = *root["$objects"].array();
    // Looks for the one keyed object with two keys, which is the dictionary of the two scopes.
    // Objects without NS.keys, or with another number of keys, stay as they are.
    for (auto& object : objects) {
        const PlistValue* keys = object.find("NS.keys");
        if (!keys || keys->array()->size() != 2) continue;
        auto fields = *object.dictionary();
        auto values = *fields["NS.objects"].array();
        values.pop_back();
        fields["NS.objects"] = values;
        // Leaves three keys and one value, so they cannot be paired up.
        fields["NS.keys"] = PlistValue::Array{(*keys->array())[0], (*keys->array())[1], (*keys->array())[1]};
        // Done last, because keys points into the object that is replaced here.
        object = fields;
    }
    root["$objects"] = objects;
    const std::string bytes = format() == PlistFormat::binary ? binaryPropertyList(root) : xmlPropertyList(root);
    EXPECT_EQ(Store::container(bytes).kind, Kind::unrecognized);
}

TEST_P(BackgroundItemArchiveTest, WrongTypesReadAsAbsent) {
    auto& archive = store.archive();
    // Each entry has a wrong or borderline type. One bad field must not cost the record its good
    // fields, such as the name.
    const PlistValue item = archive.add(PlistValue::Dictionary{
        {"identifier", archive.add(std::int64_t{5})},             // not a text: absent
        {"name", archive.string("Named")},
        {"type", archive.string("8")},                            // not a number: 0
        {"disposition", archive.add(3.0)},                        // a whole real is a number
        {"items", archive.string("not an array")},
        {"url", KeyedArchiveBuilder::reference(4242)},            // out of the table
        {"developerName", KeyedArchiveBuilder::null()},
        {"associatedBundleIdentifiers", archive.array({archive.string("a"), KeyedArchiveBuilder::null(),
                                                       archive.string("b"), archive.string("a"),
                                                       archive.add(std::int64_t{1}), KeyedArchiveBuilder::reference(9999)})},
    });
    const auto notADictionary = archive.string("just text");
    // Two of the first scope's three entries are no items and are skipped without ending the list.
    // The second scope has a number as its key, and its item is still read.
    const auto records = Store::parse(store.v16Store({{store.scopeText(userScope), {item, notADictionary, KeyedArchiveBuilder::reference(9999)}},
                                                      {archive.add(std::int64_t{7}), {item}}},
                                                     format()),
                                      userScope);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].identifier, std::nullopt);
    EXPECT_EQ(records[0].name, "Named");
    EXPECT_EQ(records[0].type, 0);
    EXPECT_EQ(records[0].disposition, 3);
    EXPECT_TRUE(records[0].subItems.empty());
    EXPECT_EQ(records[0].registeredURLPath, std::nullopt);
    EXPECT_EQ(records[0].developerName, std::nullopt);
    // The null, the number, the dangling reference and the second "a" all drop out, leaving the
    // two distinct texts in order.
    EXPECT_EQ(records[0].associatedBundleIdentifiers, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(records[1].scopeUUID, std::nullopt);  // a number is no scope
    EXPECT_EQ(records[1].scopeKind, BackgroundItemScopeKind::unknown);
}

// There is nothing to compare: the test passes if parsing each damaged archive returns normally.
// Items, sub-items, a URL and a scope in bytes are included so that damage can reach many
// branches.
TEST_P(BackgroundItemArchiveTest, MutatedArchivesNeverCrash) {
    const auto item = store.item({.identifier = "8.com.example.agent", .name = "A", .associatedBundleIdentifiers = {"x"},
                                  .url = "Contents/MacOS/a", .type = 8, .items = {{.identifier = "1.sub"}}});
    const std::string valid = store.v16Store({{store.scopeBytes(userScope), {item, item}}}, format());
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 1500; ++round) {
        std::string bytes = valid;
        // One to three writes per round. Few changes leave much of the archive intact, so the
        // parser often gets past the outer structure.
        const int flips = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random());
        (void)Store::parse(bytes, userScope);
    }
}

// The path of the URL at `url` in a table built by `archive`.
std::optional<std::string> urlPath(KeyedArchiveBuilder& archive, const PlistValue& url) {
    // Kept in a local variable because find returns a pointer into it, which the walk goes on to
    // use.
    const PlistValue table = archive.archive();
    Store::Walk walk{*table.find("$objects")->array()};
    return walk.fileURLPath(&url, {}, 0);
}

// Covers both ways a location is stored. A URL object needs a file scheme or a base that supplies
// one, while a plain string may also be an absolute path.
TEST(BackgroundItemURL, ResolvesRelativeAndBaseURLs) {
    KeyedArchiveBuilder archive;
    const auto base = archive.url(archive.string("file:///Applications/Tool.app/"));
    // In the results "." and ".." are resolved, "%20" becomes a space and the trailing slash goes.
    // An absolute path in a URL object is refused even with a base, but the same kind of path is
    // accepted as a plain string.
    const std::pair<PlistValue, std::optional<std::string>> cases[] = {
        {archive.url(archive.string("file:///Applications/Tool.app/")), "/Applications/Tool.app"},
        {archive.url(archive.string("Contents/MacOS/tool"), base), "/Applications/Tool.app/Contents/MacOS/tool"},
        {archive.url(archive.string("Contents/../Contents/Helpers/My%20Helper"), base), "/Applications/Tool.app/Contents/Helpers/My Helper"},
        {archive.url(archive.string("/Applications/Tool.app"), base), std::nullopt},
        {archive.url(archive.string("/Applications/Tool.app")), std::nullopt},
        {archive.url(archive.string("Contents/MacOS/tool")), std::nullopt},
        {archive.url(archive.string("https://example.com/x"), base), std::nullopt},
        {archive.url(KeyedArchiveBuilder::null(), base), std::nullopt},
        {archive.string("/Applications/./Tool.app/"), "/Applications/Tool.app"},
        {archive.string("file:///Library/Tool%20Agent.plist"), "/Library/Tool Agent.plist"},
        {archive.string("relative/path"), std::nullopt},
        {archive.add(std::int64_t{3}), std::nullopt},
        {KeyedArchiveBuilder::reference(5000), std::nullopt},
    };
    // On failure this prints the table index of the URL, which identifies the row.
    for (const auto& [url, expected] : cases) EXPECT_EQ(urlPath(archive, url), expected) << *url.uid();
}

TEST(BackgroundItemURL, BaseChainsAreBounded) {
    KeyedArchiveBuilder archive;
    // A URL that is its own base.
    const auto loop = archive.url(archive.string("x"));
    // Set after creation so that the URL can name itself as its base. Following it must end
    // without a result instead of running on.
    archive.setEntry(loop, "NS.base", loop);
    EXPECT_EQ(urlPath(archive, loop), std::nullopt);

    // Starts from a complete file URL and puts the given number of relative URLs on top, each
    // adding one "d" to the path.
    auto chain = [&](int bases) {
        PlistValue url = archive.url(archive.string("file:///root/"));
        for (int i = 0; i < bases; ++i) url = archive.url(archive.string("d"), url);
        return url;
    };
    // Sixteen steps to the root are still followed. With one more the whole URL is given up, not
    // shortened.
    EXPECT_EQ(urlPath(archive, chain(16)), "/root/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d");
    EXPECT_EQ(urlPath(archive, chain(17)), std::nullopt);
}

// A reference is either a UID or its dictionary form, which must have "CF$UID" as its only key and
// an integer as its value. A plain number is no reference, so ordinary integers cannot be mistaken
// for one.
TEST(BackgroundItemArchive, ReferencesAreUidsOrCFUIDDictionaries) {
    const std::pair<PlistValue, std::optional<std::int64_t>> cases[] = {
        {PlistUid{3}, 3},
        {PlistValue::Dictionary{{"CF$UID", 3}}, 3},
        {PlistValue::Dictionary{{"CF$UID", 3}, {"other", 1}}, std::nullopt},
        {PlistValue::Dictionary{{"CF$UID", "3"}}, std::nullopt},
        {PlistValue::Dictionary{}, std::nullopt},
        {PlistValue("3"), std::nullopt},
        {PlistValue(3), std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(Store::uidValue(value), expected);
}

// A label needs digits, a dot and then a valid name: "8." has no name, ".com.example" no digits,
// and "8x" is no number. The name may have 256 characters but not 257, not counting the prefix.
TEST(BackgroundItemArchive, LaunchdLabels) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"8.com.example.agent", "com.example.agent"},
        {"123.a", "a"},
        {"com.example.agent", std::nullopt},
        {".com.example", std::nullopt},
        {"8.", std::nullopt},
        {"8.-agent", std::nullopt},
        {"8.com example", std::nullopt},
        {"8x.com.example", std::nullopt},
        {"8." + std::string(256, 'a'), std::string(256, 'a')},
        {"8." + std::string(257, 'a'), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [identifier, label] : cases) EXPECT_EQ(Store::launchdLabel(identifier), label) << identifier.value_or("none");
}

// The matchers and the patterns state the same rules twice, and this fails when they drift apart.
// It checks agreement only, not which answer is right.
TEST(BackgroundItemArchive, MatchersAgreeWithThePublishedPatterns) {
    const std::regex label(std::string(Store::labelPattern));
    const std::regex uuid(std::string(Store::uuidPattern));
    // The samples lie at the edges of the rules: the lengths 256 and 257, a leading punctuation
    // mark, lower-case hex digits, a "G" in the last place, missing dashes and a trailing space.
    const std::string samples[] = {
        "", "a", "A9", "com.example.agent", "-x", ".x", "_x", "x y", "x/y", "ü", std::string(256, 'a'), std::string(257, 'a'),
        "0A1B2C3D-0000-4000-8000-00000000aaaa", "0A1B2C3D-0000-4000-8000-00000000AAAG", "0A1B2C3D00004000800000000000AAAA",
        "0A1B2C3D-0000-4000-8000-00000000AAAA ", "x.y_z-1",
    };
    for (const std::string& sample : samples) {
        EXPECT_EQ(isLaunchdLabel(sample), std::regex_match(sample, label)) << sample;
        EXPECT_EQ(isUuidString(sample), std::regex_match(sample, uuid)) << sample;
    }
}

}  // namespace
}  // namespace corvanta
