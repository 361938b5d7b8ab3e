/*
 * Checks that the search for the app bundle around a path works on the text alone, picks the
 * innermost .app folder and resolves a relative path against the current folder.
 */
#include "shared/EnclosingAppBundle.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

TEST(EnclosingAppBundle, FindsTheNearestAppFolderLexically) {
    // Dot components are folded before the search: three ".." after MacOS lead back to
    // "/Applications", leaving "/Applications/Bar.app/x". The extension matches in either case but
    // the result keeps its spelling, and a folder named just ".app" does not count.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/Applications/Foo.app/Contents/MacOS/Foo", "/Applications/Foo.app"},
        {"/Applications/Foo.app", "/Applications/Foo.app"},
        {"/Applications/Foo.app/", "/Applications/Foo.app"},
        {"/Applications/FOO.APP/Contents/MacOS/Foo", "/Applications/FOO.APP"},
        {"/Applications/Outer.app/Contents/Library/LoginItems/Inner.app/Contents/MacOS/Inner",
         "/Applications/Outer.app/Contents/Library/LoginItems/Inner.app"},
        {"/Applications/Foo.app/Contents/MacOS/../../../Bar.app/x", "/Applications/Bar.app"},
        {"/Applications/./Foo.app/Contents", "/Applications/Foo.app"},
        {"/usr/bin/true", std::nullopt},
        {"/", std::nullopt},
        {"/.app/x", std::nullopt},
        {"/x.app", "/x.app"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(enclosingAppBundlePath(path), expected);
    }
}

TEST(EnclosingAppBundle, TakesRelativePathsFromTheCurrentFolder) {
    TemporaryFolder folder;
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    const auto found = enclosingAppBundlePath("Foo.app/Contents/MacOS/Foo");
    const auto none = enclosingAppBundlePath("bin/tool");
    // The current folder belongs to the whole process, so it is restored before the results are
    // judged; a failed assertion in between would leave later tests elsewhere.
    ASSERT_EQ(::chdir(previous), 0);
    char resolved[4096];
    ASSERT_NE(::realpath(folder.path().c_str(), resolved), nullptr);
    // Either spelling is accepted, because the current folder may be reported with links resolved,
    // as with /var and /private/var on macOS.
    EXPECT_TRUE(found == folder.path() + "/Foo.app" || found == std::string(resolved) + "/Foo.app");
    EXPECT_EQ(none, std::nullopt);
}

}  // namespace
}  // namespace corvanta
