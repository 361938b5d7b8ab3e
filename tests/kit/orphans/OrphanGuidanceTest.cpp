/*
 * Checks the text that OrphanGuidance::summary derives from a list of findings, and the titles,
 * section order and quoted thresholds that TransparencyContent::current returns. The finding
 * helper sets just the confidence, kind and protected flag, the three inputs the summary tests
 * vary. Points are compared by position: the opening sentence comes first, and the Trash sentence
 * comes last unless protected background items change the ending.
 */
#include "kit/orphans/OrphanGuidance.h"

#include <gtest/gtest.h>

#include "kit/analysis/TransparencyContent.h"

namespace corvanta {
namespace {

const std::string opening =
    "No installed app claims these items, so none are marked fully Safe - the apps that owned them are no longer "
    "installed.";
const std::string trash = "Everything you remove moves to the Trash and stays recoverable - nothing is deleted outright.";

FileFinding finding(FindingConfidence confidence, FindingKind kind = FindingKind::preference, bool isProtected = false) {
    FileFinding f;
    f.confidence = confidence;
    f.kind = kind;
    f.isProtectedLocation = isProtected;
    return f;
}

TEST(OrphanGuidanceTest, CountsHeadlineAndPoints) {
    const auto summary = OrphanGuidance::summary({finding(FindingConfidence::probablyLeftover),
                                                  finding(FindingConfidence::probablyLeftover),
                                                  finding(FindingConfidence::inUse)});
    EXPECT_EQ(summary.probablyLeftover, 2);
    EXPECT_EQ(summary.inUse, 1);
    // A confidence with no findings adds nothing: no item is up for review here, so the headline
    // joins two parts and the points hold no sentence about review.
    EXPECT_EQ(summary.headline, "2 likely safe to remove \u00B7 1 in use");
    EXPECT_EQ(summary.points,
              (std::vector<std::string>{
                  opening,
                  "\"Probably Leftover\" means strong evidence it belonged to a removed app - usually fine to remove.",
                  "\"In Use\" items can't be selected until the related process quits.", trash}));
}

TEST(OrphanGuidanceTest, EmptyGroupAndProtectedBackgroundItems) {
    const auto empty = OrphanGuidance::summary({});
    // An empty list is valid input: the headline gets a fixed sentence instead of counts, and the
    // opening and Trash sentences remain.
    EXPECT_EQ(empty.headline, "Nothing removable in this group.");
    EXPECT_EQ(empty.points, (std::vector<std::string>{opening, trash}));

    std::vector<FileFinding> items = {finding(FindingConfidence::review, FindingKind::backgroundItem, true)};
    const auto onlyProtected = OrphanGuidance::summary(items);
    EXPECT_EQ(onlyProtected.headline, "1 to review");
    // Stops the test on a wrong count, since back() on an empty vector is undefined.
    ASSERT_EQ(onlyProtected.points.size(), 3u);
    EXPECT_NE(onlyProtected.points.back().find("leftover background items"), std::string::npos);

    // Adding one ordinary preference brings the Trash sentence back to the end, so a protected
    // background item in a mixed list is not enough for the special ending.
    items.push_back(finding(FindingConfidence::review));
    EXPECT_EQ(OrphanGuidance::summary(items).points.back(), trash);
}

TEST(TransparencyContentTest, SevenSectionsWithTheThresholds) {
    const auto content = TransparencyContent::current();
    EXPECT_EQ(content.title, "How Corvanta decides what is safe");
    ASSERT_EQ(content.sections.size(), 7u);
    // Ids are checked against positions, so reordering or inserting a section means renumbering
    // them from 0.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(content.sections[static_cast<std::size_t>(i)].id, i);
    const std::string& first = content.sections[0].body;
    // Substring searches leave the surrounding prose free to change while the quoted figures stay
    // fixed.
    EXPECT_NE(first.find("Modification age adds only 3 supporting points, and only after about 180 days."),
              std::string::npos);
    EXPECT_NE(content.sections[2].body.find("scores at least 75, and is a user-owned kind (app bundle, caches, "
                                            "preferences, containers, app scripts, and plug-ins). Shared"),
              std::string::npos);
    EXPECT_NE(content.sections[3].body.find("(from a score of 65)"), std::string::npos);
}

}  // namespace
}  // namespace corvanta
