/*
 * Checks the order in which RemovalPlan::ordered returns findings. The kind of a finding picks its
 * group, and the path decides within the group. The tests pass findings in a mixed order and
 * compare the resulting paths, or the ids where two paths are equal or differ only in their
 * Unicode spelling.
 */
#include <gtest/gtest.h>

#include "kit/removal/RemovalPlan.h"

namespace corvanta {
namespace {

FileFinding finding(FindingKind kind, const std::string& path, std::string id = "") {
    FileFinding made;
    made.id = std::move(id);
    made.kind = kind;
    made.url = FileURL::file(path);
    return made;
}

std::vector<std::string> pathsOf(const std::vector<FileFinding>& findings) {
    std::vector<std::string> result;
    for (const auto& f : findings) result.push_back(f.url.path);
    return result;
}

TEST(RemovalPlanTest, ServicesFirstBundleLastPathsWithinAGroup) {
    const auto ordered = RemovalPlan::ordered({finding(FindingKind::application, "/d"), finding(FindingKind::cache, "/a"),
                                               finding(FindingKind::launchAgent, "/c"), finding(FindingKind::helper, "/b")});
    // By path alone /a would lead. The helper /b and the agent /c come first because services form
    // the first group, then the cache /a, and the application /d closes the list.
    EXPECT_EQ(pathsOf(ordered), (std::vector<std::string>{"/b", "/c", "/a", "/d"}));
}

TEST(RemovalPlanTest, AgentsAreNotPutBeforeDaemons) {
    const auto ordered = RemovalPlan::ordered({finding(FindingKind::launchAgent, "/Library/LaunchAgents/z.plist"),
                                               finding(FindingKind::launchDaemon, "/Library/LaunchDaemons/a.plist"),
                                               finding(FindingKind::preference, "/Users/me/a.plist"),
                                               finding(FindingKind::installerReceipt, "/var/db/receipts/a.bom")});
    // Whole paths are compared, not file names: LaunchAgents sorts before LaunchDaemons, so
    // z.plist stands ahead of a.plist.
    EXPECT_EQ(pathsOf(ordered), (std::vector<std::string>{"/Library/LaunchAgents/z.plist", "/Library/LaunchDaemons/a.plist",
                                                          "/Users/me/a.plist", "/var/db/receipts/a.bom"}));
}

TEST(RemovalPlanTest, PathsCompareAfterCanonicalComposition) {
    const std::string composed = "/x/Caf\u00e9";     // é as one scalar, U+00E9
    const std::string decomposed = "/x/Cafe\u0301";  // e + combining acute: sorts before "Cafz" only if left decomposed
    const auto ordered = RemovalPlan::ordered({finding(FindingKind::cache, decomposed, "first"),
                                               finding(FindingKind::cache, "/x/Cafz", "z"),
                                               finding(FindingKind::cache, composed, "second")});
    ASSERT_EQ(ordered.size(), 3u);
    // Once composed, the fourth letter of both spellings is U+00E9, which is above z (U+007A), so
    // both land behind Cafz.
    EXPECT_EQ(ordered[0].id, "z");
    EXPECT_EQ(ordered[1].id, "first");  // canonically equal paths keep their input order
    EXPECT_EQ(ordered[2].id, "second");
}

TEST(RemovalPlanTest, EqualPathsKeepInputOrderAndScalarOrderIsNotByteSigned) {
    const auto ordered = RemovalPlan::ordered({finding(FindingKind::cache, "/\u00fcber", "umlaut"),
                                               finding(FindingKind::cache, "/a", "one"), finding(FindingKind::cache, "/a", "two")});
    // In UTF-8 the umlaut starts with byte 0xC3. Read as a signed char that is negative and would
    // sort before the letter a (0x61).
    EXPECT_EQ(ordered[0].id, "one");
    EXPECT_EQ(ordered[1].id, "two");
    EXPECT_EQ(ordered[2].id, "umlaut");
}

}  // namespace
}  // namespace corvanta
