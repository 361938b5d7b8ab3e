/*
 * Checks how the application reads a corvanta link: which bundle path it takes from it, and
 * whether the link may open a review with findings ticked. The first tests give applicationURL
 * plain text and compare the path or the refusal. The fixture tests build a home folder with
 * bundles and symbolic links, because isSentinelSource depends on what is on disk as well as on
 * the text. Both functions must settle on the same path for a link, and one test ties them
 * together.
 */
#include "app/shell/AppDelegate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

struct HandoffCase {
    const char* name;
    const char* url;
    // Empty when the link must be refused, otherwise the path after decoding.
    std::optional<std::string> applicationPath;
};

// The scheme has to be in lower case, while another host or none is accepted. The first path item
// decides even when it is empty, so a later one cannot take its place. The extension is compared
// without regard to case, and a trailing slash is dropped: "/Applications/Foo.app/" gives
// "/Applications/Foo.app".
TEST(HandoffURLTest, ReadsTheApplicationPath) {
    const HandoffCase cases[] = {
        {"agent request", "corvanta://uninstall?path=/Applications/Foo.app&source=sentinel", "/Applications/Foo.app"},
        {"scheme in capitals", "CORVANTA://uninstall?path=/Applications/Foo.app", std::nullopt},
        {"another scheme", "file://uninstall?path=/Applications/Foo.app", std::nullopt},
        {"no scheme", "uninstall?path=/Applications/Foo.app", std::nullopt},
        {"another host", "corvanta://review?path=/Applications/Foo.app", "/Applications/Foo.app"},
        {"no host", "corvanta:?path=/Applications/Foo.app", "/Applications/Foo.app"},
        {"no query", "corvanta://uninstall", std::nullopt},
        {"no path item", "corvanta://uninstall?source=sentinel", std::nullopt},
        {"path without value", "corvanta://uninstall?path", std::nullopt},
        {"empty first path wins", "corvanta://uninstall?path=&path=/Applications/Foo.app", std::nullopt},
        {"second path ignored", "corvanta://uninstall?path=/A/One.app&path=/A/Two.app", "/A/One.app"},
        {"escapes decoded", "corvanta://uninstall?path=/Applications/My%20Tool.app", "/Applications/My Tool.app"},
        {"extension in capitals", "corvanta://uninstall?path=/Applications/Foo.APP", "/Applications/Foo.APP"},
        {"trailing slash", "corvanta://uninstall?path=/Applications/Foo.app/", "/Applications/Foo.app"},
        {"extension only begins with app", "corvanta://uninstall?path=/Applications/Foo.apps", std::nullopt},
        {"not an application", "corvanta://uninstall?path=/Applications/Foo.dmg", std::nullopt},
        {"fragment is not the path", "corvanta://uninstall?path=/A/Foo.app#x.dmg", "/A/Foo.app"},
        {"raw space read as %20", "corvanta://uninstall?path=/A/My Tool.app", "/A/My Tool.app"},
        {"raw spaces beside escapes", "corvanta://uninstall?path=/A/My  Big%20Tool.app", "/A/My  Big Tool.app"},
        {"tab in the text", "corvanta://uninstall?path=/A/My\tTool.app", std::nullopt},
        {"line break in the text", "corvanta://uninstall?path=/A/My\nTool.app", std::nullopt},
        {"malformed escape", "corvanta://uninstall?path=/A/Foo%2.app", std::nullopt},
        {"escaped NUL", "corvanta://uninstall?path=/A/Foo%00.app", std::nullopt},
    };
    for (const auto& each : cases) {
        const auto url = AppDelegate::applicationURL(each.url);
        // Fatal on purpose: past this line a url implies an expected path, so the dereference
        // below is valid.
        ASSERT_EQ(url.has_value(), each.applicationPath.has_value()) << each.name;
        if (url) {
            EXPECT_EQ(url->path, *each.applicationPath) << each.name;
        }
    }
}

TEST(HandoffURLTest, ARelativePathIsTakenAgainstTheCurrentFolder) {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    const auto url = AppDelegate::applicationURL("corvanta://uninstall?path=Foo.app");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->path, std::string(buffer) + "/Foo.app");
}

TEST(HandoffURLTest, APathLongerThanAnyURLIsRefused) {
    // The path comes to 1 + 71680 + 4 = 71685 bytes and ends in ".app", so the extension cannot be
    // the reason for the refusal.
    const std::string url = "corvanta://uninstall?path=/" + std::string(70 * 1024, 'a') + ".app";
    EXPECT_FALSE(AppDelegate::applicationURL(url).has_value());
}

// Only a request naming a bundle that really lies in the user's Trash may start a review with
// findings ticked.
class SentinelSourceTest : public ::testing::Test {
protected:
    // Two bundles share the name Baz.app, one in the Trash and one beside the link L, so a test
    // can tell which of them a path through L reaches.
    SentinelSourceTest() : home_(folder_.path()) {
        home_.standardFolders();
        home_.app(".Trash/Foo.app").identifier("com.example.Foo").build();
        home_.app("Applications/Bar.app").identifier("com.example.Bar").build();
        home_.symlink(".Trash/Linked.app", home_.path("Applications/Bar.app"));
        home_.app("Elsewhere/Baz.app").identifier("com.example.Baz").build();
        home_.app(".Trash/Baz.app").identifier("com.example.Baz").build();
        home_.symlink("Elsewhere/L", home_.path(".Trash/Foo.app"));
    }
    std::string trash() const { return home_.path(".Trash"); }
    // The path goes in unescaped, so it must not hold characters such as "&", "#" or "%".
    std::string request(const std::string& path, const std::string& source = "sentinel") const {
        return "corvanta://uninstall?path=" + path + "&source=" + source;
    }

    // Declared before home_, since members are initialised in this order and home_ is built from
    // this folder's path.
    TemporaryFolder folder_;
    MacHomeBuilder home_;
};

TEST_F(SentinelSourceTest, HonouredOnlyForABundleDirectlyInTheTrash) {
    EXPECT_TRUE(AppDelegate::isSentinelSource(request(home_.path(".Trash/Foo.app")), trash()));

    // From here on the bundle is the one accepted above, so the refusal comes from the source or
    // the scheme alone.
    EXPECT_FALSE(AppDelegate::isSentinelSource(request(home_.path(".Trash/Foo.app"), "Sentinel"), trash()));
    EXPECT_FALSE(AppDelegate::isSentinelSource(request(home_.path(".Trash/Foo.app"), "finder"), trash()));
    EXPECT_FALSE(AppDelegate::isSentinelSource("corvanta://uninstall?path=" + home_.path(".Trash/Foo.app"), trash()));
    EXPECT_FALSE(AppDelegate::isSentinelSource("CORVANTA://uninstall?path=" + home_.path(".Trash/Foo.app") +
                                                   "&source=sentinel",
                                               trash()));
}

TEST_F(SentinelSourceTest, TheJudgedPathIsTheReviewedOne) {
    // Read as text, this path is Elsewhere/Baz.app. Followed on disk, L leads to .Trash/Foo.app,
    // whose parent is the Trash, and the result would be .Trash/Baz.app. The review opens the
    // first, so the source check must judge that one as well.
    const std::string url = request(home_.path("Elsewhere/L/../Baz.app"));
    EXPECT_EQ(AppDelegate::applicationURL(url)->path, home_.path("Elsewhere/Baz.app"));
    EXPECT_FALSE(AppDelegate::isSentinelSource(url, trash()));
    EXPECT_EQ(AppDelegate::applicationURL(request(home_.path("Elsewhere/../.Trash/./Baz.app")))->path,
              home_.path(".Trash/Baz.app"));
    EXPECT_TRUE(AppDelegate::isSentinelSource(request(home_.path("Elsewhere/../.Trash/./Baz.app")), trash()));
}

TEST_F(SentinelSourceTest, ABundleInTheTrashOwnedBySomeoneElseGivesAPlainReview) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    // The same bundle is accepted in the first fixture test, so the change of owner is what turns
    // the answer.
    ASSERT_EQ(::chown(home_.path(".Trash/Foo.app").c_str(), 12345, 12345), 0);
    EXPECT_FALSE(AppDelegate::isSentinelSource(request(home_.path(".Trash/Foo.app")), trash()));
}

TEST_F(SentinelSourceTest, PreselectionAskedForElsewhereGivesAPlainReview) {
    // These rows all ask with source=sentinel, which leaves the path as the reason for refusal.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"installed application", home_.path("Applications/Bar.app")},
        {"link in the Trash to an installed application", home_.path(".Trash/Linked.app")},
        {"dot-dot out of the Trash", home_.path(".Trash/../Applications/Bar.app")},
        {"link into the Trash, then dot-dot to a bundle beside the link", home_.path("Elsewhere/L/../Baz.app")},
        {"relative path", ".Trash/Foo.app"},
        {"missing bundle in the Trash", home_.path(".Trash/Gone.app")},
        {"nested inside a bundle in the Trash", home_.path(".Trash/Foo.app/Contents")},
    };
    for (const auto& each : cases)
        EXPECT_FALSE(AppDelegate::isSentinelSource(request(each.path), trash())) << each.name;
}

}  // namespace
}  // namespace corvanta
