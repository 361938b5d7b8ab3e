/*
 * Checks how a list of findings is sorted and how a selection in a list of rows is computed. The
 * helpers build findings from a few fields and reduce the sorted result to its paths, so each
 * expectation reads as the order on screen. Further tests cover the labels and identifiers of the
 * sort keys and the range and pruning functions of SelectionMath.
 */
#include "kit/analysis/FindingArranger.h"

#include <gtest/gtest.h>

#include "kit/analysis/SelectionMath.h"

namespace corvanta {
namespace {

// The defaults give findings the same confidence and score and no size or date, so a test sets
// only what its sort key looks at.
FileFinding finding(std::string path, FindingConfidence confidence = FindingConfidence::review, std::int64_t score = 50,
                    std::optional<std::int64_t> size = std::nullopt, std::optional<double> modified = std::nullopt) {
    FileFinding f;
    f.url = FileURL::file(std::move(path));
    f.confidence = confidence;
    f.score = score;
    f.byteCount = size;
    if (modified) f.modifiedAt = dateFromReferenceSeconds(*modified);
    return f;
}

std::vector<std::string> pathsOf(const std::vector<FileFinding>& findings) {
    std::vector<std::string> result;
    for (const auto& f : findings) result.push_back(f.url.path);
    return result;
}

// Sorts and keeps only the paths. Paths must therefore differ within a test, or a wrong order
// could go unnoticed.
std::vector<std::string> arranged(const std::vector<FileFinding>& findings, FindingSortKey key,
                                  FindingSortDirection direction) {
    return pathsOf(FindingArranger::arrange(findings, key, direction));
}

using enum FindingSortKey;
constexpr auto up = FindingSortDirection::ascending;
constexpr auto down = FindingSortDirection::descending;

// The tier comes before the score: "/u" has the highest score, 99, yet is last when descending
// because it is in use. "/a" and "/b" tie at 40 in the same tier and keep their path order in both
// directions.
TEST(FindingArrangerTest, RecommendedReversesTierAndScoreButNotPath) {
    const std::vector<FileFinding> findings = {
        finding("/r90", FindingConfidence::review, 90), finding("/p55", FindingConfidence::probablyLeftover, 55),
        finding("/b", FindingConfidence::review, 40), finding("/a", FindingConfidence::review, 40),
        finding("/s", FindingConfidence::safeToRemove, 80), finding("/u", FindingConfidence::inUse, 99)};
    EXPECT_EQ(arranged(findings, recommended, down), (std::vector<std::string>{"/s", "/p55", "/r90", "/a", "/b", "/u"}));
    EXPECT_EQ(arranged(findings, recommended, up), (std::vector<std::string>{"/u", "/a", "/b", "/r90", "/p55", "/s"}));
    EXPECT_TRUE(FindingArranger::arrange({}, recommended, down).empty());
}

// The name is the last path component, so "/x/alpha" and "/y/Alpha" tie without case. The path
// then decides, and it stays ascending even when the names are sorted downwards.
TEST(FindingArrangerTest, NameIgnoresCaseAndFallsBackToPath) {
    const std::vector<FileFinding> findings = {finding("/z/beta"), finding("/y/Alpha"), finding("/x/alpha")};
    EXPECT_EQ(arranged(findings, name, up), (std::vector<std::string>{"/x/alpha", "/y/Alpha", "/z/beta"}));
    EXPECT_EQ(arranged(findings, name, down), (std::vector<std::string>{"/z/beta", "/x/alpha", "/y/Alpha"}));
}

// "/a" and "/b" both have size 10 and stay in name order in either direction. Findings without a
// value are kept last both ways, so reversing the ascending result would not give the descending
// one.
TEST(FindingArrangerTest, MissingSizesAndDatesGoLastAndTiesGoByNameAscending) {
    const std::vector<FileFinding> sized = {
        finding("/none", FindingConfidence::review, 0, std::nullopt), finding("/b", FindingConfidence::review, 0, 10),
        finding("/a", FindingConfidence::review, 0, 10), finding("/big", FindingConfidence::review, 0, 99)};
    EXPECT_EQ(arranged(sized, size, down), (std::vector<std::string>{"/big", "/a", "/b", "/none"}));
    EXPECT_EQ(arranged(sized, size, up), (std::vector<std::string>{"/a", "/b", "/big", "/none"}));

    const std::vector<FileFinding> dated = {finding("/undated"), finding("/old", FindingConfidence::review, 0, {}, 10),
                                            finding("/new", FindingConfidence::review, 0, {}, 20)};
    EXPECT_EQ(arranged(dated, dateModified, down), (std::vector<std::string>{"/new", "/old", "/undated"}));
    EXPECT_EQ(arranged(dated, dateModified, up), (std::vector<std::string>{"/old", "/new", "/undated"}));
}

TEST(FindingSortTest, KeysHaveTheirLabelsDirectionsAndIdentifiers) {
    EXPECT_EQ(label(dateModified), "Date modified");
    EXPECT_EQ(defaultDirection(name), up);
    EXPECT_EQ(defaultDirection(recommended), down);
    EXPECT_EQ(findingSortKeyFromIdentifier("dateModified"), dateModified);
    // Identifiers are matched exactly, including case, and an unknown one gives no key instead of
    // a default.
    EXPECT_EQ(findingSortKeyFromIdentifier("Name"), std::nullopt);
    EXPECT_EQ(flipped(up), down);
    EXPECT_EQ(findingSortDirectionFromIdentifier("descending"), down);
}

// The second argument is where the range starts and the third is the row it extends to. An unknown
// end gives nothing, while an unknown or absent start selects the end alone.
TEST(SelectionMathTest, RangesAndPruning) {
    const std::vector<std::string> rows = {"a", "b", "c", "d"};
    using V = std::vector<std::string>;
    EXPECT_EQ(SelectionMath::rangePaths(rows, "b", "x"), V{});
    EXPECT_EQ(SelectionMath::rangePaths(rows, std::nullopt, "c"), V{"c"});
    EXPECT_EQ(SelectionMath::rangePaths(rows, "x", "c"), V{"c"});
    EXPECT_EQ(SelectionMath::rangePaths(rows, "c", "c"), V{"c"});
    // A range drawn upwards from "d" to "b" still comes back in row order.
    EXPECT_EQ(SelectionMath::rangePaths(rows, "d", "b"), (V{"b", "c", "d"}));
    EXPECT_EQ(SelectionMath::rangePaths(rows, "a", "c"), (V{"a", "b", "c"}));
    // Selected paths that no longer have a row are dropped.
    EXPECT_EQ(SelectionMath::pruned({"a", "gone", "c"}, rows), (std::set<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace corvanta
