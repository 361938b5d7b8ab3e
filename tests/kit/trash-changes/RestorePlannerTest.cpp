/*
 * Pins down two decisions of the restore planner that need no file system: whether a destination
 * is a denied system location, and which unused name an item takes when its own is occupied. Both
 * are fed plain strings and sets.
 */
#include "kit/trash-changes/RestorePlanner.h"

#include <gtest/gtest.h>

namespace corvanta {
namespace {

TEST(RestorePlanner, SystemLocationsAreDenied) {
    for (const char* path : {"/usr", "/usr/bin", "/usr/share/man", "/System", "/System/Library", "/Library",
                             "/Library/Fonts", "/bin", "/sbin/x", "/private/var/db", "/private/var/db/x"})
        EXPECT_TRUE(RestorePlanner::isDenied(path)) << path;
    // Near misses: /usrx merely starts with the same letters as /usr, so whole path components
    // must match. /usr/local is an exception inside a denied tree, and a Library below a home is
    // not the one at the root.
    for (const char* path : {"/usr/local", "/usr/local/bin", "/usrx", "/LibraryX", "/Users/u/Library",
                             "/Users/u/Library/LaunchAgents", "/private/var/dbx", "/Applications", "/binary"})
        EXPECT_FALSE(RestorePlanner::isDenied(path)) << path;
}

TEST(RestorePlanner, FreeNamesKeepExtensionsOfFilesAndPackages) {
    // A directory keeps its ending behind the suffix when it is a package such as .app;
    // photos.2023 as a folder is treated as having no extension, while as a file it has one.
    const struct {
        std::string wanted;
        std::set<std::string> existing;
        bool isDirectory;
        std::string expected;
    } cases[] = {
        {"notes.txt", {}, false, "notes.txt"},
        {"notes.txt", {"notes.txt"}, false, "notes (restored).txt"},
        {"notes.txt", {"notes.txt", "notes (restored).txt"}, false, "notes (restored 2).txt"},
        {"a.txt", {"a.txt", "a (restored).txt", "a (restored 2).txt"}, false, "a (restored 3).txt"},
        {"Tool.app", {"Tool.app"}, true, "Tool (restored).app"},
        {"Tool.APP", {"Tool.APP"}, true, "Tool (restored).APP"},
        {"photos.2023", {"photos.2023"}, true, "photos.2023 (restored)"},
        {"photos.2023", {"photos.2023"}, false, "photos (restored).2023"},
        {".profile", {".profile"}, false, ".profile (restored)"},
        {".hidden.txt", {".hidden.txt"}, false, ".hidden (restored).txt"},
        {"README", {"README"}, false, "README (restored)"},
        {"archive.tar.gz", {"archive.tar.gz"}, false, "archive.tar (restored).gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(RestorePlanner::firstFreeName(c.wanted, c.existing, c.isDirectory), c.expected);
    }
}

TEST(RestorePlanner, GivesUpAfter200Names) {
    // Together with the loop this takes 200 names, leaving number 200 as the last candidate tried.
    std::set<std::string> existing = {"a.txt", "a (restored).txt"};
    for (int n = 2; n <= 199; ++n) existing.insert("a (restored " + std::to_string(n) + ").txt");
    EXPECT_EQ(RestorePlanner::firstFreeName("a.txt", existing, false), "a (restored 200).txt");
    existing.insert("a (restored 200).txt");
    EXPECT_EQ(RestorePlanner::firstFreeName("a.txt", existing, false), std::nullopt);
}

}  // namespace
}  // namespace corvanta
