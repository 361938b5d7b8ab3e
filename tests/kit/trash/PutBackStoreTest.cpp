/*
 * Checks how single records about items in the Trash become a map from each item's present name to
 * the folder and name it had before. Hand-written records go straight to the resolver, or one by
 * one through a collector that gives up its parents at the end; one test writes a whole tree,
 * parses it and resolves what comes back. The remaining tests call the path clean-up, the making
 * of one entry from an absolute path and the dated fallback lookup directly.
 */
#include "kit/trash/PutBackStore.h"

#include <gtest/gtest.h>

#include "testing/DSStoreWriter.h"

namespace corvanta {
namespace {

DSRecord text(std::string name, std::string code, std::string value) {
    return {std::move(name), std::move(code), std::move(value)};
}

// Each name with its parent, in the order held.
std::vector<std::pair<std::string, std::string>> listed(const PutBackParents& parents) {
    // Copies both texts into plain strings, so a comparison covers names, parents and order, but
    // can't show whether two items share one stored parent. That needs the addresses.
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t index = 0; index < parents.size(); ++index)
        pairs.emplace_back(parents.name(index), parents.parent(index).str());
    return pairs;
}

TEST(PutBackStoreResolve, CombinesParentAndFormerName) {
    const std::vector<DSRecord> records = {
        text("report 2.pdf", "ptbL", "Users/u/Downloads/"),
        text("report 2.pdf", "ptbN", "report.pdf"),
        text("notes.txt", "ptbL", "Users/u/Old/"),
        text("notes.txt", "ptbL", "Users/u/Documents/"),  // a later record replaces an earlier one
        {"numbers", "ptbL", std::nullopt},                  // not a string: ignored
        text("only-name", "ptbN", "x"),                     // no parent: nothing
        text("icon", "Iloc", "/elsewhere"),
    };
    // The parent gains the volume root in front and loses its last slash: "Users/u/Downloads/" on
    // "/" becomes "/Users/u/Downloads". "notes.txt" has no "ptbN" record, so its present name also
    // serves as the former one.
    const PutBackMap expected = {
        {"notes.txt", {"notes.txt", "/Users/u/Documents", "notes.txt"}},
        {"report 2.pdf", {"report 2.pdf", "/Users/u/Downloads", "report.pdf"}},
    };
    EXPECT_EQ(PutBackStore::resolve(records, "/"), expected);
}

TEST(PutBackStoreResolve, ACollectorOfParentsAloneGivesTheSameParents) {
    const std::vector<DSRecord> records = {
        text("report 2.pdf", "ptbL", "Users/u/Downloads/"), text("report 2.pdf", "ptbN", "report.pdf"),
        text("notes.txt", "ptbL", "Users/u/Old/"),          text("notes.txt", "ptbL", "Users/u/Documents/"),
        text("only-name", "ptbN", "x"),
    };
    // In this mode the "ptbN" records leave no trace, so "only-name" stays out here too. The
    // outcome is ordered by name: "notes.txt" comes first although "report 2.pdf" was added before
    // it.
    PutBackCollector collector(PutBackCollector::Keeping::parentsOnly);
    for (const auto& record : records) collector.add(record);
    EXPECT_EQ(listed(collector.takeParents("/")),
              (std::vector<std::pair<std::string, std::string>>{{"notes.txt", "/Users/u/Documents"},
                                                                {"report 2.pdf", "/Users/u/Downloads"}}));
}

TEST(PutBackStoreResolve, ItemsFromOneFolderShareItsText) {
    PutBackCollector collector(PutBackCollector::Keeping::parentsOnly);
    // Added as b, a, c so that the sorted outcome differs from the order of arrival.
    for (const char* name : {"b", "a", "c"}) collector.add(text(name, "ptbL", "Users/u/Downloads/"));
    collector.add(text("d", "ptbL", "Users/u/Desktop"));
    const auto parents = collector.takeParents("/");
    // An ASSERT, because the lines below index up to 3 and need all four entries.
    ASSERT_EQ(listed(parents), (std::vector<std::pair<std::string, std::string>>{{"a", "/Users/u/Downloads"},
                                                                                 {"b", "/Users/u/Downloads"},
                                                                                 {"c", "/Users/u/Downloads"},
                                                                                 {"d", "/Users/u/Desktop"}}));
    // Compares addresses, not text: the three items from Downloads must refer to one stored
    // string, while "d" has its own. This holds only as long as str() returns a reference to
    // lasting storage.
    EXPECT_EQ(&parents.parent(0).str(), &parents.parent(1).str());
    EXPECT_EQ(&parents.parent(0).str(), &parents.parent(2).str());
    EXPECT_NE(&parents.parent(0).str(), &parents.parent(3).str());
}

TEST(PutBackStoreResolve, PlacesExternalItemsOnTheirVolume) {
    const auto map = PutBackStore::resolve({text("a.jpg", "ptbL", "Photos/")}, "/Volumes/Disk");
    EXPECT_EQ(map.at("a.jpg").originalParent, "/Volumes/Disk/Photos");
}

TEST(PutBackStoreResolve, ReadsPutBackPairsFromWrittenTreesOfSeveralLevels) {
    std::vector<DSStoreWriter::Record> records;
    PutBackMap expected;
    for (int i = 0; i < 300; ++i) {
        const std::string original = "Résumé " + std::to_string(i) + ".pdf";
        // Even numbers carry a changed name in the Trash, odd ones keep theirs: 4 is held as
        // "Résumé 4 2.pdf" and goes back to "Résumé 4.pdf", while 5 is "Résumé 5.pdf" on both
        // sides.
        const std::string inTrash = i % 2 ? original : "Résumé " + std::to_string(i) + " 2.pdf";
        for (auto& record : DSStoreWriter::putBack(inTrash, "Users/u/Folder " + std::to_string(i % 7) + "/", original))
            records.push_back(std::move(record));
        // An unrelated record for every item, which must not disturb the put-back pair stored
        // under the same name.
        records.push_back(DSStoreWriter::blob(inTrash, "Iloc", std::string(16, '\0')));
        expected[inTrash] = {inTrash, "/Users/u/Folder " + std::to_string(i % 7), original};
    }
    // The node size changes only how the records are spread over the tree, so both sizes must
    // resolve to the same map.
    for (const std::size_t perNode : {3, 64}) {
        const auto parsed = DSStore::parse(DSStoreWriter::write(records, perNode));
        ASSERT_TRUE(parsed) << perNode;
        EXPECT_EQ(PutBackStore::resolve(parsed.value(), "/"), expected) << perNode;
    }
}

TEST(PutBackStoreNormalizeParent, FollowsTheVolumeRoot) {
    struct Case {
        std::string raw, root, expected;
    };
    // "System/Volumes/Data" is dropped only on the startup root and only as whole components, so
    // "System/Volumes/Database" keeps it, and on "/Volumes/Disk" it is a folder like others. An
    // empty parent means the volume root itself, and an empty root acts like "/".
    const std::vector<Case> cases = {
        {"Users/u/Documents/", "/", "/Users/u/Documents"},
        {"System/Volumes/Data/Users/u/Desktop", "/", "/Users/u/Desktop"},
        {"System/Volumes/Data", "/", "/"},
        {"System/Volumes/Data/", "/", "/"},
        {"System/Volumes/Database", "/", "/System/Volumes/Database"},
        {"///Users//", "", "/Users"},
        {"", "/", "/"},
        {"Photos/", "/Volumes/Disk/", "/Volumes/Disk/Photos"},
        {"", "/Volumes/Disk/", "/Volumes/Disk"},
        {"System/Volumes/Data/x", "/Volumes/Disk", "/Volumes/Disk/System/Volumes/Data/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PutBackStore::normalizeParent(c.raw, c.root), c.expected) << c.raw << " on " << c.root;
}

TEST(PutBackStoreInfoFrom, NeedsAnAbsoluteParentAndAName) {
    // The last slash goes before the path is split, so "com.x" becomes the former name and not an
    // empty one; "com.x 2" stays as the name in the Trash.
    EXPECT_EQ(PutBackStore::infoFrom("/Users/u/Library/Caches/com.x/", "com.x 2"),
              (PutBackInfo{"com.x 2", "/Users/u/Library/Caches", "com.x"}));
    // An item directly below the root gets "/" as its parent, not an empty string.
    EXPECT_EQ(PutBackStore::infoFrom("/Tool.app", "Tool.app"), (PutBackInfo{"Tool.app", "/", "Tool.app"}));
    EXPECT_EQ(PutBackStore::infoFrom("report.pdf", "report.pdf"), std::nullopt);
    EXPECT_EQ(PutBackStore::infoFrom("/", "x"), std::nullopt);
    EXPECT_EQ(PutBackStore::infoFrom("", "x"), std::nullopt);
}

TEST(PutBackStoreFallback, AppliesWithinSixHundredSeconds) {
    const Date removal = dateFromReferenceSeconds(800'000'000);
    // "bare" has a fitting date but a relative path, so only its path can be the reason it yields
    // nothing below.
    const HistoryOriginMap origins = {{"Tool.app", {"/Users/u/Applications/Tool.app", removal}},
                                      {"bare", {"bare", removal}}};
    const PutBackInfo info{"Tool.app", "/Users/u/Applications", "Tool.app"};
    // The limit is inclusive and counts in both directions: 600 seconds before or after the
    // removal still match, 601 do not. A missing date never matches, even for a known name.
    EXPECT_EQ(PutBackStore::applicableFallback("Tool.app", addingSeconds(removal, 600), origins), info);
    EXPECT_EQ(PutBackStore::applicableFallback("Tool.app", addingSeconds(removal, -600), origins), info);
    EXPECT_EQ(PutBackStore::applicableFallback("Tool.app", addingSeconds(removal, 601), origins), std::nullopt);
    EXPECT_EQ(PutBackStore::applicableFallback("Tool.app", addingSeconds(removal, -601), origins), std::nullopt);
    EXPECT_EQ(PutBackStore::applicableFallback("Tool.app", std::nullopt, origins), std::nullopt);
    EXPECT_EQ(PutBackStore::applicableFallback("Other.app", removal, origins), std::nullopt);
    EXPECT_EQ(PutBackStore::applicableFallback("bare", removal, origins), std::nullopt);
}

}  // namespace
}  // namespace corvanta
