/*
 * Builds a home and some volumes in a temporary folder and checks which Trash folders are found
 * for one user, in what order, and which are turned down for their owner or kind. The fixture
 * supplies a home with a ".Trash"; each test then adds volumes or spoils one part before it asks
 * for the roots. The later tests use paths written out as text to check which root contains a
 * path, how a path is normalized and what counts as being inside a Trash.
 */
#include "kit/trash/TrashLocator.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/trash/TrashSafety.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// Handed to discoverRoots and chown as a bare number, so no such account has to exist. The
// expected paths spell out "4242" and must change along with it.
constexpr uid_t testUser = 4242;

class TrashLocatorRoots : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip macro returns from SetUp, and googletest then leaves out the test body, so no
        // test runs against a home that was never created.
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to give fixtures another owner";
        fs::create_directories(home() + "/.Trash");
    }

    std::string home() const { return folder.path() + "/home"; }

    // A volume at `name` whose ".Trashes/<uid>" is a folder owned by `owner`.
    std::string volumeWithTrash(const std::string& name, uid_t owner) {
        const std::string volume = folder.path() + "/" + name;
        const std::string trash = volume + "/.Trashes/" + std::to_string(testUser);
        fs::create_directories(trash);
        // Only the innermost folder changes hands; ".Trashes" keeps the owner that created it,
        // here root. It is an EXPECT because ASSERT macros can't be used in a function that
        // returns a value.
        EXPECT_EQ(::chown(trash.c_str(), owner, 0), 0);
        return volume;
    }

    TemporaryFolder folder;
};

TEST_F(TrashLocatorRoots, ListsTheHomeTrashThenOwnVolumeTrashesInOrder) {
    const std::string second = volumeWithTrash("Second", testUser);
    const std::string first = volumeWithTrash("First", testUser);
    // "Second" is passed before "First", so the outcome must follow the order given and not the
    // alphabet.
    const auto roots = TrashLocator::discoverRoots(home(), {second, first}, testUser);
    const std::vector<TrashLocator::Root> expected = {
        {*TrashLocator::resolvedRealPath(home() + "/.Trash"), "/", true},
        {second + "/.Trashes/4242", second, false},
        {first + "/.Trashes/4242", first, false},
    };
    EXPECT_EQ(roots, expected);
}

TEST_F(TrashLocatorRoots, ResolvesTheHomeTrashThroughLinks) {
    const std::string linkedHome = folder.path() + "/linked-home";
    fs::create_directory_symlink(home(), linkedHome);
    const auto roots = TrashLocator::discoverRoots(linkedHome, {}, testUser);
    ASSERT_EQ(roots.size(), 1u);
    // A link on the way to the home is followed, unlike a ".Trash" that is itself a link, which
    // the next test covers.
    EXPECT_EQ(roots[0].path, *TrashLocator::resolvedRealPath(home() + "/.Trash"));
}

TEST_F(TrashLocatorRoots, AHomeTrashThatIsALinkIsNoTrash) {
    const std::string elsewhere = folder.path() + "/elsewhere";
    fs::create_directories(elsewhere);
    fs::remove(home() + "/.Trash");
    fs::create_directory_symlink(elsewhere, home() + "/.Trash");
    // The volume's Trash would count on its own, yet a linked home Trash empties the whole list.
    EXPECT_TRUE(TrashLocator::discoverRoots(home(), {volumeWithTrash("Volume", testUser)}, testUser).empty());
}

TEST_F(TrashLocatorRoots, AHomeWithoutATrashYetListsOnlyTheVolumeTrashes) {
    fs::remove(home() + "/.Trash");
    const std::string volume = volumeWithTrash("Volume", testUser);
    EXPECT_TRUE(TrashLocator::homeTrashAbsent(home()));
    EXPECT_EQ(TrashLocator::discoverRoots(home(), {volume}, testUser),
              (std::vector<TrashLocator::Root>{{volume + "/.Trashes/4242", volume, false}}));
    // A file in that place means the home Trash is no longer absent but is not usable either, so
    // the same volume that was listed a moment ago is now left out as well.
    std::ofstream(home() + "/.Trash") << "not a folder";
    EXPECT_FALSE(TrashLocator::homeTrashAbsent(home()));
    EXPECT_TRUE(TrashLocator::discoverRoots(home(), {volume}, testUser).empty());
}

TEST_F(TrashLocatorRoots, LeavesOutVolumeTrashesThatAreNotTheUsersOwnFolder) {
    const std::string otherOwner = volumeWithTrash("OtherOwner", testUser + 1);

    const std::string linked = folder.path() + "/Linked";
    fs::create_directories(linked + "/.Trashes");
    // The target is a real folder with the right owner, so the link itself is the only reason to
    // refuse it.
    fs::create_directory_symlink(volumeWithTrash("Target", testUser) + "/.Trashes/4242", linked + "/.Trashes/4242");

    const std::string linkedParent = folder.path() + "/LinkedParent";
    fs::create_directories(linkedParent);
    // Here the link sits one level higher, and "4242" below it is a genuine folder of the user.
    fs::create_directory_symlink(volumeWithTrash("Target2", testUser) + "/.Trashes", linkedParent + "/.Trashes");

    const std::string plainFile = folder.path() + "/PlainFile";
    fs::create_directories(plainFile + "/.Trashes");
    std::ofstream(plainFile + "/.Trashes/4242") << "x";
    // Gives the file the right owner, so that only its kind can rule it out.
    ASSERT_EQ(::chown((plainFile + "/.Trashes/4242").c_str(), testUser, 0), 0);

    const std::string missing = folder.path() + "/Missing";
    const auto roots = TrashLocator::discoverRoots(home(), {otherOwner, linked, linkedParent, plainFile, missing}, testUser);
    // Just the home Trash remains; the volume that does not exist adds nothing and does not spoil
    // the result.
    EXPECT_EQ(roots.size(), 1u);
}

TEST_F(TrashLocatorRoots, CountsAVolumeTrashOnlyInsideATrashesFolderOfRootOrTheUser) {
    const auto withTrashesOwnedBy = [&](const std::string& name, uid_t owner) {
        const std::string volume = volumeWithTrash(name, testUser);
        // chown does not reach into the folder, so "4242" inside still belongs to the user and
        // only the owner of ".Trashes" varies.
        EXPECT_EQ(::chown((volume + "/.Trashes").c_str(), owner, 0), 0);
        return volume;
    };
    const std::string byRoot = withTrashesOwnedBy("ByRoot", 0);
    const std::string byUser = withTrashesOwnedBy("ByUser", testUser);
    const std::string byStranger = withTrashesOwnedBy("ByStranger", testUser + 1);
    // The stranger's volume stands between the two good ones, so leaving it out must not end the
    // search.
    const auto roots = TrashLocator::discoverRoots(home(), {byRoot, byStranger, byUser}, testUser);
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[1].volumeRoot, byRoot);
    EXPECT_EQ(roots[2].volumeRoot, byUser);
}

TEST(TrashLocatorRoot, PicksTheFirstContainingRoot) {
    const std::vector<TrashLocator::Root> roots = {{"/Users/u/.Trash", "/", true},
                                                   {"/Volumes/D/.Trashes/501", "/Volumes/D", false}};
    EXPECT_EQ(TrashLocator::root("/Users/u/.Trash/a.txt", roots), roots[0]);
    EXPECT_EQ(TrashLocator::root("/Volumes/D/.Trashes/501/x/y", roots), roots[1]);
    // The Trash folder is not inside itself, ".Trash2" merely begins with the same letters, and a
    // path that climbs out through ".." matches no root.
    EXPECT_EQ(TrashLocator::root("/Users/u/.Trash", roots), std::nullopt);
    EXPECT_EQ(TrashLocator::root("/Users/u/.Trash2/a", roots), std::nullopt);
    EXPECT_EQ(TrashLocator::root("/Users/u/.Trash/../Documents", roots), std::nullopt);
}

TEST(TrashSafetyTest, NormalizesLexically) {
    EXPECT_EQ(TrashSafety::lexicalNormalize("relative/path"), std::nullopt);
    EXPECT_EQ(TrashSafety::lexicalNormalize(""), std::nullopt);
    EXPECT_EQ(TrashSafety::lexicalNormalize("/"), "/");
    EXPECT_EQ(TrashSafety::lexicalNormalize("//"), "/");
    EXPECT_EQ(TrashSafety::lexicalNormalize("/a/./b/../c/"), "/a/c");
    // A ".." at the root stays there: "/a" goes back to "/", the second ".." changes nothing, and
    // "b" gives "/b".
    EXPECT_EQ(TrashSafety::lexicalNormalize("/a/../../b"), "/b");
    EXPECT_TRUE(TrashSafety::hasDotDotComponent("/a/.."));
    EXPECT_TRUE(TrashSafety::hasDotDotComponent(".."));
    // Dots count only when they make up a whole component, so "..b" and "c.." pass.
    EXPECT_FALSE(TrashSafety::hasDotDotComponent("/a/..b/c.."));
}

TEST(TrashSafetyTest, InsideMeansStrictlyBelowATrashFolder) {
    const std::vector<std::string> trashes = {"/Users/u/.Trash/", "/"};
    struct Case {
        std::string path;
        bool inside;
    };
    // Doubled slashes and "." make no difference, but something must remain below the Trash
    // folder: "/Users/u/.Trash/a/.." leads back to the folder itself and is outside.
    const std::vector<Case> cases = {
        {"/Users/u/.Trash/a", true},
        {"/Users/u/.Trash//a/./b", true},
        {"/Users/u/.Trash", false},
        {"/Users/u/.Trash/", false},
        {"/Users/u/.Trash/.", false},
        {"/Users/u/.Trash/a/..", false},
        {"/Users/u/.Trash/../u/.Trash/a", false},
        {"/Users/u/.TrashX/a", false},
        {"/etc/passwd", false},  // "/" never counts as a Trash folder
        {"Users/u/.Trash/a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TrashSafety::isInsideAnyTrash(c.path, trashes), c.inside) << c.path;
    // A Trash folder written with ".." is not accepted, although "/x/../x" would normalize to "/x"
    // and contain the path. A relative one is not accepted either.
    EXPECT_FALSE(TrashSafety::isInsideAnyTrash("/x/a", {"/x/../x"}));
    EXPECT_FALSE(TrashSafety::isInsideAnyTrash("/x/a", {"x"}));
}

}  // namespace
}  // namespace corvanta
