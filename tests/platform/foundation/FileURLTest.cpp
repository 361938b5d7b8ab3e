/*
 * Checks path splitting, standardization and prefix tests on literal strings, then the URL form
 * built on such paths. A table drives the component rules: one input and the three answers
 * expected of it. The URL part encodes a folder path, parses the text back and compares path and
 * folder flag, then feeds in texts that the parser has to refuse.
 */
#include "platform/foundation/FileURL.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvanta {
namespace {

// An empty string means there is no such part: "name" has no parent, while "/" is its own parent
// and its own last component.
struct PathCase {
    const char* path;
    const char* last;
    const char* extension;
    const char* parent;
};

TEST(PathRules, FollowThePlatformsComponentRules) {
    const PathCase cases[] = {
        {"/Applications/Foo.app", "Foo.app", "app", "/Applications"},
        {"/A.app/", "A.app", "app", "/"},
        {"/Users/me/.profile", ".profile", "", "/Users/me"},
        {"/tmp/archive.tar.gz", "archive.tar.gz", "gz", "/tmp"},
        {"/", "/", "", "/"},
        {"name", "name", "", ""},
        {"/x/y.", "y.", "", "/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths::lastPathComponent(c.path), c.last);
        EXPECT_EQ(paths::pathExtension(c.path), c.extension);
        EXPECT_EQ(paths::deletingLastPathComponent(c.path), c.parent);
    }
}

TEST(PathRules, StandardizationIsLexical) {
    // The "." goes, ".." cancels "b", the double slash merges and the closing slash drops, which
    // leaves "/a/c/d".
    EXPECT_EQ(paths::standardized("/a/./b/../c//d/"), "/a/c/d");
    EXPECT_EQ(paths::standardized("/../.."), "/");
    // Paths already in standard form come back as they are; one odd component anywhere is folded.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/", "/"},           {"/a", "/a"},      {"/.a/..b/c.", "/.a/..b/c."}, {"/A/B C.app", "/A/B C.app"},
        {"/a/b/", "/a/b"},    {"//a", "/a"},     {"/a//b", "/a/b"},            {"/a/.", "/a"},
        {"/a/..", "/"},       {"/./a", "/a"},    {"/a/../b/c", "/b/c"},        {"/a/b/.", "/a/b"},
    };
    for (const auto& [path, standard] : cases) EXPECT_EQ(paths::standardized(path), standard) << path;
    EXPECT_EQ(paths::deletingPathExtension("/x/Foo 2.app"), "/x/Foo 2");
    EXPECT_TRUE(paths::hasPathPrefix("/usr/local/x.app", "/usr"));
    EXPECT_TRUE(paths::hasPathPrefix("/usr", "/usr"));
    // A prefix has to end where a component ends; "/usrlocal" shares four characters with "/usr"
    // but does not lie below it.
    EXPECT_FALSE(paths::hasPathPrefix("/usrlocal/x.app", "/usr"));
}

TEST(FileURLForm, RoundTripsPercentEncodedPathsAndTheFolderFlag) {
    const FileURL folder = FileURL::directory("/Users/me/Library/Application Support/Caf\xC3\xA9 #1");
    // The closing slash carries the folder flag. A bare "#" would start a URL fragment, so it
    // becomes %23.
    EXPECT_EQ(folder.absoluteString(), "file:///Users/me/Library/Application%20Support/Caf%C3%A9%20%231/");
    const auto parsed = FileURL::fromString(folder.absoluteString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->path, folder.path);
    EXPECT_TRUE(parsed->isDirectory);

    for (const char* bad : {"http://x/y", "file://relative", "file:///a%2", "file:///a%zz", "file:///a%00b", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FileURL::fromString(bad));
    }
}

}  // namespace
}  // namespace corvanta
