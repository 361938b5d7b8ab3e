/*
 * Checks how removed applications are appended to a capped list of the app's own moves, with the
 * oldest entries dropped first.
 */
#include "app/model/SelfMoveRing.h"

#include <gtest/gtest.h>

#include <chrono>

namespace corvanta {
namespace {

// Sets just the path and the kind; the other fields keep their defaults.
FileFinding finding(const std::string& path, FindingKind kind) {
    FileFinding result;
    result.url = FileURL::directory(path);
    result.kind = kind;
    return result;
}

TEST(SelfMoveRingTest, AppendsOnlyApplicationsAndDropsOldestBeyondCap) {
    const Date earlier = dateFromReferenceSeconds(100);
    const Date now = dateFromReferenceSeconds(200);
    const std::vector<SelfMovedApp> ring = {{"/Applications/Old.app", "Old.app", earlier},
                                            {"/Applications/Older.app", "Older.app", earlier}};
    const std::vector<FileFinding> removed = {finding("/Applications/A.app", FindingKind::application),
                                              finding("/Users/u/Library/Caches/a", FindingKind::cache),
                                              finding("/Applications/B.app", FindingKind::application)};

    // Two old entries and two applications make four, well under 32, so all stay. The cache
    // finding between the applications is skipped.
    EXPECT_EQ(SelfMoveRing::appending(ring, removed, now, 32),
              (std::vector<SelfMovedApp>{ring[0], ring[1], {"/Applications/A.app", "A.app", now},
                                         {"/Applications/B.app", "B.app", now}}));
    // With a cap of 3 the first entry goes. Both old entries carry the same date, so position
    // decides which is oldest.
    EXPECT_EQ(SelfMoveRing::appending(ring, removed, now, 3),
              (std::vector<SelfMovedApp>{ring[1], {"/Applications/A.app", "A.app", now},
                                         {"/Applications/B.app", "B.app", now}}));
    // The cap also applies when nothing is added: two entries shrink to the last one.
    EXPECT_EQ(SelfMoveRing::appending(ring, {}, now, 1), (std::vector<SelfMovedApp>{ring[1]}));
}

}  // namespace
}  // namespace corvanta
