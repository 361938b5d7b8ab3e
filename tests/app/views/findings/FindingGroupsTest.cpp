/*
 * Covers the plain functions behind the findings list: grouping by category, sorting, group
 * summaries, the background components kept in view, and the totals for a selection. Findings are
 * built from a path plus the few fields that matter to a test, and results are compared as titles
 * or paths. Categories have a fixed order that neither the input nor the sort key changes; inside
 * a category the input order stands until a sort is asked for.
 */
#include "app/views/findings/FindingGroups.h"
#include "testing/FindingsFixture.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

using testing::makeFinding;

// A group's id is also its displayed title, so comparing ids checks both the wording and the order
// of the categories.
std::vector<std::string> titlesOf(const std::vector<FindingGroup>& groups) {
    std::vector<std::string> titles;
    for (const auto& group : groups) titles.push_back(group.id);
    return titles;
}

std::vector<std::string> pathsOf(const FindingGroup& group) {
    std::vector<std::string> paths;
    for (const auto& finding : group.findings) paths.push_back(finding.url.path);
    return paths;
}

TEST(FindingGroups, EveryKindFallsIntoItsCategoryInTheFixedOrder) {
    std::vector<FileFinding> findings;
    // Walks the kinds from the highest value down to zero, so input order cannot pass for the
    // category order. It relies on "other" being the last enumerator: a kind added after it would
    // not be covered.
    for (int kind = int(FindingKind::other); kind >= 0; --kind)
        findings.push_back(makeFinding({.path = "/k" + std::to_string(kind), .kind = FindingKind(kind)}));
    const auto groups = cvGroupedFindings(findings);
    EXPECT_EQ(titlesOf(groups),
              (std::vector<std::string>{"Application", "Preferences", "Caches", "Application Support", "Containers",
                                        "State & Logs", "Launch & Login Items", "Application Scripts",
                                        "Plug-ins & Extensions", "Frameworks", "Installer Receipts",
                                        "System & Kernel Extensions", "Other"}));
    std::size_t grouped = 0;
    for (const auto& group : groups) {
        grouped += group.findings.size();
        for (const auto& finding : group.findings) EXPECT_EQ(findingCategoryTitle(finding.kind), group.id);
        EXPECT_TRUE(cvGroupTooltip(group.id).has_value()) << group.id;
    }
    // Twenty kinds go in and twenty must come out, so none is dropped or listed twice. A new kind
    // changes this number.
    EXPECT_EQ(grouped, 20u);
    EXPECT_EQ(groups[6].findings.size(), 5u);  // agents, daemons, helpers, background items and registrations
}

TEST(FindingGroups, OnlyCategoriesWithFindingsAppearAndKeepTheInputOrder) {
    EXPECT_TRUE(cvGroupedFindings({}).empty());
    // The input puts "Other" first, yet it comes out last. Categories without a finding leave no
    // empty group behind.
    const auto twoGroups = cvGroupedFindings({makeFinding({.path = "/o", .kind = FindingKind::other}),
                                              makeFinding({.path = "/r", .kind = FindingKind::backgroundRegistration})});
    EXPECT_EQ(titlesOf(twoGroups), (std::vector<std::string>{"Launch & Login Items", "Other"}));

    // Containers and group containers share one category. The result g1, c, g2 shows that they are
    // neither sorted nor split by kind.
    const auto containers = cvGroupedFindings({makeFinding({.path = "/g1", .kind = FindingKind::groupContainer}),
                                               makeFinding({.path = "/c", .kind = FindingKind::container}),
                                               makeFinding({.path = "/g2", .kind = FindingKind::groupContainer})});
    ASSERT_EQ(containers.size(), 1u);
    EXPECT_EQ(pathsOf(containers[0]), (std::vector<std::string>{"/g1", "/c", "/g2"}));
}

TEST(FindingGroups, TooltipsMatchTitlesExactly) {
    EXPECT_EQ(cvGroupTooltip("Other"), "Other related files that didn't fit the categories above.");
    EXPECT_EQ(cvGroupTooltip("Caches"),
              "Temporary files apps store to run faster. Safe to remove - a still-installed app just rebuilds them.");
    // Lookup is by exact title: a different case or a trailing space finds nothing.
    EXPECT_EQ(cvGroupTooltip("other"), std::nullopt);
    EXPECT_EQ(cvGroupTooltip("Caches "), std::nullopt);
}

TEST(FindingGroups, SortingReordersInsideCategoriesOnly) {
    // The input mixes the two categories and gives each a name order opposite to its input order,
    // so both grouping and sorting have to do something.
    const std::vector<FileFinding> findings = {
        makeFinding({.path = "/b-cache", .kind = FindingKind::cache, .byteCount = 10}),
        makeFinding({.path = "/z-pref", .kind = FindingKind::preference, .byteCount = 1}),
        makeFinding({.path = "/a-cache", .kind = FindingKind::cache, .byteCount = 500}),
        makeFinding({.path = "/a-pref", .kind = FindingKind::preference, .byteCount = 9}),
    };
    const auto byName = sortedFindingGroups(findings, FindingSortKey::name, FindingSortDirection::ascending);
    EXPECT_EQ(titlesOf(byName), (std::vector<std::string>{"Preferences", "Caches"}));
    EXPECT_EQ(pathsOf(byName[0]), (std::vector<std::string>{"/a-pref", "/z-pref"}));
    EXPECT_EQ(pathsOf(byName[1]), (std::vector<std::string>{"/a-cache", "/b-cache"}));
    const auto bySize = sortedFindingGroups(findings, FindingSortKey::size, FindingSortDirection::descending);
    EXPECT_EQ(titlesOf(bySize), titlesOf(byName));
    // Descending by size gives 9 before 1 and 500 before 10, which happens to equal the order by
    // name. The ascending case below, 1 before 9, is the one that tells the two keys apart.
    EXPECT_EQ(pathsOf(bySize[0]), (std::vector<std::string>{"/a-pref", "/z-pref"}));
    EXPECT_EQ(pathsOf(bySize[1]), (std::vector<std::string>{"/a-cache", "/b-cache"}));
    const auto bySizeUp = sortedFindingGroups(findings, FindingSortKey::size, FindingSortDirection::ascending);
    EXPECT_EQ(pathsOf(bySizeUp[0]), (std::vector<std::string>{"/z-pref", "/a-pref"}));
}

TEST(FindingGroups, SummaryIsTheCountThenTheSizeWhenThereIsOne) {
    struct Case {
        std::vector<std::optional<std::int64_t>> sizes;
        std::string summary;
    };
    // Items of unknown size still count but add nothing to the total, and a total of zero drops
    // the size part. Units are decimal and rounded: 2,048 bytes read as 2 KB, and 1,500,000 +
    // 500,000 as 2 MB across three items.
    for (const auto& [sizes, summary] : std::vector<Case>{
             {{std::nullopt, std::nullopt}, "2"},
             {{0, std::nullopt}, "2"},
             {{2'048}, "1 \u00B7 2 KB"},
             {{1'500'000, 500'000, std::nullopt}, "3 \u00B7 2 MB"},
         }) {
        FindingGroup group{"Caches", {}};
        for (const auto& size : sizes) group.findings.push_back(makeFinding({.path = "/c", .byteCount = size}));
        EXPECT_EQ(groupSummary(group), summary);
    }
}

TEST(FindingGroups, StickyBackgroundComponentsAreAgentsDaemonsAndHelpersInInputOrder) {
    // Background items and registrations share a category with agents, daemons and helpers in the
    // list, but are left out here. The kinds are interleaved to show that the remaining three keep
    // their input order.
    const auto sticky = BackgroundComponents::sticky({
        makeFinding({.path = "/d", .kind = FindingKind::launchDaemon}),
        makeFinding({.path = "/item", .kind = FindingKind::backgroundItem}),
        makeFinding({.path = "/a", .kind = FindingKind::launchAgent}),
        makeFinding({.path = "/reg", .kind = FindingKind::backgroundRegistration}),
        makeFinding({.path = "/h", .kind = FindingKind::helper}),
    });
    ASSERT_EQ(sticky.size(), 3u);
    EXPECT_EQ(sticky[0].url.path, "/d");
    EXPECT_EQ(sticky[1].url.path, "/a");
    EXPECT_EQ(sticky[2].url.path, "/h");
}

TEST(FindingGroups, ReclaimableSpaceSplitsAppFromSupportAndLeavesProtectedItemsOut) {
    const auto app = makeFinding({.path = "/A.app", .kind = FindingKind::application, .byteCount = 5'000'000});
    const auto cache = makeFinding({.path = "/c", .kind = FindingKind::cache, .byteCount = 3'000});
    const auto unsized = makeFinding({.path = "/u", .kind = FindingKind::cache});
    const auto guarded = makeFinding(
        {.path = "/p", .kind = FindingKind::application, .byteCount = 9'000'000, .isProtectedLocation = true});
    // The protected application's 9,000,000 bytes are left out, so the app part stays at
    // 5,000,000. The cache without a size adds nothing to the 3,000 of support files.
    EXPECT_EQ(ReclaimableSpace::of({app, cache, unsized, guarded}), (ReclaimableSpace::Split{5'000'000, 3'000}));

    struct Case {
        std::vector<FileFinding> selection;
        std::optional<std::string> line;
    };
    // No line is produced when nothing countable is selected, be it an empty selection, a
    // protected item or one of unknown size. Otherwise only the parts that have bytes are named,
    // with the app before the support files.
    for (const auto& [selection, line] : std::vector<Case>{
             {{}, std::nullopt},
             {{guarded}, std::nullopt},
             {{unsized}, std::nullopt},
             {{app}, "Selected: 5 MB (app)"},
             {{cache, unsized}, "Selected: 3 KB (support files)"},
             {{app, cache, guarded}, "Selected: 5 MB (app) + 3 KB (support files)"},
         })
        EXPECT_EQ(ReclaimableSpace::label(selection), line);
}

}  // namespace
}  // namespace corvanta
