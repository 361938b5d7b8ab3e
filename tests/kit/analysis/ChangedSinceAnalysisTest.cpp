/*
 * Checks how ChangedSinceAnalysis::partition separates findings that are still the same on disk
 * from those it refuses, by comparing the identity pinned in a finding with the one found now. The
 * tests on real files depend on their order: create the item, make the finding, change the disk,
 * then partition. The last test passes a lookup function in place of the disk, so it can use
 * made-up paths and identities.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "kit/analysis/ChangedSinceAnalysis.h"
#include "platform/foundation/Uuid.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Without an identity argument the finding still gets one if the path exists, as the tests below
// assert. The file therefore has to be created before this call.
FileFinding findingFor(const std::string& path, std::optional<DiskIdentity> identity = std::nullopt) {
    return FileFinding(makeUuidString(), FileURL::file(path), FindingKind::cache, FindingConfidence::review, 40, {},
                       std::nullopt, std::nullopt, false, std::nullopt, identity);
}

// The stream is a temporary, so the content is flushed and the file closed before the next
// statement runs.
void writeFile(const std::string& path, const char* content) { std::ofstream(path) << content; }

class ChangedSinceAnalysisTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder.path() + "/" + name; }
    TemporaryFolder folder;
};

TEST_F(ChangedSinceAnalysisTest, AFileReplacedAtTheSamePathIsRefusedAsChanged) {
    writeFile(path("cache.db"), "old");
    const FileFinding finding = findingFor(path("cache.db"));
    // An unpinned finding would go ahead as unchanged, so without an identity the rest of the test
    // would prove nothing.
    ASSERT_TRUE(finding.diskIdentity);
    // The replacement exists before the original goes, so it cannot reuse the file number.
    writeFile(path("cache.db.new"), "new");
    // The rename puts another file at the same path, so the path still matches while the identity
    // does not.
    ASSERT_EQ(std::rename(path("cache.db.new").c_str(), path("cache.db").c_str()), 0);

    const auto result = ChangedSinceAnalysis::partition({finding});
    EXPECT_TRUE(result.unchanged.empty());
    ASSERT_EQ(result.refused.size(), 1u);
    // A refusal is reported as a failed operation on the original URL, with no trashed URL, so a
    // caller can show it next to real removal failures.
    const TrashOperation& refused = result.refused[0];
    EXPECT_EQ(refused.originalURL, finding.url);
    EXPECT_FALSE(refused.succeeded);
    EXPECT_FALSE(refused.trashedURL);
    EXPECT_EQ(refused.errorDescription,
              "It changed after it was analyzed, so it was left where it is. Analyze again to review it.");
    EXPECT_EQ(refused.failureReason, RemovalFailureReason::changedSinceAnalysis);
    EXPECT_TRUE(isUuidString(refused.id));
}

// Nothing at the path is reported differently from something else at the path: the reason is
// itemMissing and the text differs too.
TEST_F(ChangedSinceAnalysisTest, ADeletedFileIsRefusedAsMissing) {
    writeFile(path("prefs.plist"), "x");
    const FileFinding finding = findingFor(path("prefs.plist"));
    ASSERT_EQ(::unlink(path("prefs.plist").c_str()), 0);

    const auto result = ChangedSinceAnalysis::partition({finding});
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].errorDescription, "It was no longer there when removal ran.");
    EXPECT_EQ(result.refused[0].failureReason, RemovalFailureReason::itemMissing);
}

TEST_F(ChangedSinceAnalysisTest, ALinkIsJudgedByItselfNotByItsTarget) {
    writeFile(path("target"), "x");
    ASSERT_EQ(::symlink(path("target").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::symlink(path("target").c_str(), path("swapped").c_str()), 0);
    const FileFinding link = findingFor(path("link"));
    const FileFinding swapped = findingFor(path("swapped"));
    // The recorded type is that of the link, not of the regular file it points to, which proves
    // that the identity was read without following the link.
    ASSERT_EQ(link.diskIdentity->fileType, 40960u);

    // Replacing the target leaves "link" itself untouched, so that finding must stay unchanged.
    ASSERT_EQ(::unlink(path("target").c_str()), 0);
    writeFile(path("target"), "replaced");
    ASSERT_EQ(::unlink(path("swapped").c_str()), 0);
    // The folder may get the file number that the removed link has just freed; then only the file
    // type tells the two apart.
    ASSERT_EQ(::mkdir(path("swapped").c_str(), 0755), 0);

    const auto result = ChangedSinceAnalysis::partition({link, swapped});
    EXPECT_EQ(result.unchanged, std::vector<FileFinding>{link});
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].failureReason, RemovalFailureReason::changedSinceAnalysis);
}

// The five findings go in as /a, unpinned, /b, /c, /d. Both result lists must keep that order,
// though refused findings lie between the accepted ones.
TEST_F(ChangedSinceAnalysisTest, UnpinnedFindingsAlwaysGoAheadAndOrderIsKept) {
    const DiskIdentity pinned{.device = 1, .fileNumber = 1, .fileType = 0x8000};
    FileFinding unpinned = findingFor(path("never-existed"));
    ASSERT_FALSE(unpinned.diskIdentity);
    // "/d" passes no identity, so it counts as unpinned as long as the machine has no such path.
    const std::vector<FileFinding> input = {
        findingFor("/a", pinned), unpinned, findingFor("/b", DiskIdentity{.device = 2, .fileNumber = 2}),
        findingFor("/c", pinned), findingFor("/d", std::nullopt)};
    // Stands in for reading the disk: /b is gone, /c has file number 9 instead of 1, and the
    // others still match the pinned identity.
    const auto answer = [&](const FileURL& url) -> std::optional<DiskIdentity> {
        if (url.path == "/b") return std::nullopt;
        if (url.path == "/c") return DiskIdentity{.device = 1, .fileNumber = 9, .fileType = 0x8000};
        return pinned;
    };
    const auto result = ChangedSinceAnalysis::partition(input, answer);
    std::vector<std::string> unchanged;
    for (const auto& finding : result.unchanged) unchanged.push_back(finding.url.path);
    EXPECT_EQ(unchanged, (std::vector<std::string>{"/a", unpinned.url.path, "/d"}));
    ASSERT_EQ(result.refused.size(), 2u);
    EXPECT_EQ(result.refused[0].originalURL.path, "/b");
    EXPECT_EQ(result.refused[0].failureReason, RemovalFailureReason::itemMissing);
    EXPECT_EQ(result.refused[1].originalURL.path, "/c");
    EXPECT_EQ(result.refused[1].failureReason, RemovalFailureReason::changedSinceAnalysis);
}

}  // namespace
}  // namespace corvanta
