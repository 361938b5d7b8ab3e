/*
 * Builds application bundles in a temporary folder and checks which ones AppDiscoveryService
 * lists, in what order and with which fields. The fixture's helpers take paths relative to that
 * folder: discoveredPaths turns them into search roots, runs the service and cuts the folder's
 * prefix off the results, so expectations stay short. Tests of the volume rules need no bundles.
 * They fill in VolumeFacts by hand, except for the last one, which derives the facts from folders
 * it creates.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/analysis/AppDiscoveryService.h"
#include "platform/foundation/FileIO.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// GoogleTest constructs a new fixture for each test, so bundles made by one test cannot turn up in
// the search of another.
class AppDiscoveryServiceTest : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return home.path(relative); }

    // A bundle with a name, an identifier and a version.
    std::string bundle(const std::string& relative, const std::string& name, PlistFormat format = PlistFormat::xml) {
        // The identifier is derived from the name, so bundles with different names also get
        // different identifiers.
        BundleBuilder builder = home.app(relative).name(name).identifier("com.example." + name).version("1.0");
        if (format == PlistFormat::binary) builder.binaryPlist();
        return builder.build();
    }

    // Keeps the order in which the service returns the applications, because the tests compare
    // order as well as content. A root need not exist on disk.
    std::vector<std::string> discoveredPaths(std::vector<std::string> roots) const {
        std::vector<FileURL> urls;
        for (const auto& root : roots) urls.push_back(FileURL::directory(path(root)));
        std::vector<std::string> found;
        // The cut removes the folder's path and the slash after it, so this helper suits only
        // roots inside the temporary folder. A result from elsewhere would lose arbitrary leading
        // characters or make substr throw.
        for (const auto& application : AppDiscoveryService(urls).discover())
            found.push_back(application.url.path.substr(folder.path().size() + 1));
        return found;
    }

    // Has to stay above home: members are initialized in declaration order, and home is built from
    // this folder's path.
    TemporaryFolder folder;
    MacHomeBuilder home{folder.path()};
};

// One tree holds the cases that must be listed next to those that must not. Results are sorted by
// name without regard to case: alpha, Bare, beta, Host, Shouting, Tool, tool, Zeta.
TEST_F(AppDiscoveryServiceTest, FindsBundlesUpToThreeLevelsDownSortedByNameOnce) {
    bundle("Applications/Zeta.app", "Zeta", PlistFormat::binary);
    bundle("Applications/beta.app", "beta");
    // The display name outranks the name: sorted as "alpha" this bundle comes first, while "Zz"
    // would have put it last.
    home.app("Applications/Alpha.app").displayName("alpha").name("Zz").binaryPlist().build();
    bundle("Applications/Host.app", "Host");
    // The search does not look inside a bundle it has found, so a helper application within
    // Host.app is not listed by itself.
    bundle("Applications/Host.app/Contents/Library/LoginItems/Helper.app", "Helper");
    // Applications/Vendor/Suite/Tool.app is on the third level below the root and is still found;
    // Deeper/Lost.app is on the fourth and is not.
    bundle("Applications/Vendor/Suite/Tool.app", "Tool", PlistFormat::binary);
    bundle("Applications/Vendor/Suite/Deeper/Lost.app", "Lost");
    // The extension matches in any case, and the path keeps its own spelling.
    bundle("Applications/Shouting.APP", "Shouting");
    // A leading dot hides a bundle itself and, in the next line, everything below a folder.
    bundle("Applications/.Hidden.app", "Hidden");
    bundle("Applications/.cache/Cached.app", "Cached");
    // A bundle folder without an Info.plist still counts; it is sorted by its file name, "Bare".
    // The plain file created next has the right extension but is no folder, so it is left out.
    home.app("Applications/Bare.app").withoutInfoPlist().build();
    home.textFile("Applications/Plain.app", "not a bundle");
    // Links below a root are not followed. Otherwise Zeta and Tool would be reached by a second
    // path.
    home.symlink("Applications/Linked.app", path("Applications/Zeta.app"));
    home.symlink("Applications/VendorLink", path("Applications/Vendor"));
    // Differs from the "Tool" above only in case. They are separate bundles, so both are listed,
    // and the one from the earlier root comes first.
    bundle("Volume/Applications/tool.app", "tool");

    // The second root is the first one spelt differently; the last two reach bundles found before.
    const auto found =
        discoveredPaths({"Applications", "Applications/./Vendor/../", "Missing", "Volume", "Volume/Applications"});
    // Each bundle appears once, under the path of the first root that reached it. The root
    // "Missing" adds nothing and does not stop the search.
    EXPECT_EQ(found, (std::vector<std::string>{"Applications/Alpha.app", "Applications/Bare.app",
                                               "Applications/beta.app", "Applications/Host.app",
                                               "Applications/Shouting.APP", "Applications/Vendor/Suite/Tool.app",
                                               "Volume/Applications/tool.app", "Applications/Zeta.app"}));
}

// The own bundle may lie outside the roots and is then merged into the list in name order, so
// Corvanta comes before Sample. If a root has already found it, it must not be added again,
// however its path is spelt.
TEST_F(AppDiscoveryServiceTest, TheOwnBundleIsListedOnceWhereverItLies) {
    bundle("Applications/Sample.app", "Sample");
    bundle("usr/lib/corvanta/Corvanta.app", "Corvanta");
    home.symlink("Linked Applications", path("Applications"));
    const std::vector<FileURL> roots{FileURL::directory(path("Applications"))};
    struct Case {
        std::string own;
        std::vector<std::string> names;
    };
    // Each row gives the path passed as the own bundle and the complete list of names expected. A
    // path that is no bundle, or does not exist, leaves the list as the roots alone produce it.
    const Case cases[] = {
        {path("usr/lib/corvanta/Corvanta.app"), {"Corvanta", "Sample"}},
        {path("Applications/Sample.app"), {"Sample"}},  // already found
        {path("Applications/./Sample.app"), {"Sample"}},
        {path("Linked Applications/Sample.app"), {"Sample"}},  // through a linked folder
        {path("usr/lib/corvanta"), {"Sample"}},  // a build folder, no bundle
        {path("usr/lib/corvanta/Missing.app"), {"Sample"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& application : AppDiscoveryService(roots).includingOwnBundle(c.own).discover())
            names.push_back(application.name);
        EXPECT_EQ(names, c.names) << c.own;
    }
}

// A root may itself be a link, unlike the entries below it. Both roots lead to the same bundle,
// and swapping them shows that the first root decides which path is kept.
TEST_F(AppDiscoveryServiceTest, ABundleReachedThroughALinkedRootIsListedOnce) {
    bundle("Applications/Sample.app", "Sample");
    home.symlink("Linked Applications", path("Applications"));
    EXPECT_EQ(discoveredPaths({"Applications", "Linked Applications"}), std::vector<std::string>{"Applications/Sample.app"});
    EXPECT_EQ(discoveredPaths({"Linked Applications", "Applications"}),
              std::vector<std::string>{"Linked Applications/Sample.app"});
}

TEST_F(AppDiscoveryServiceTest, SearchesTheHomeApplicationsFolderByDefault) {
    bundle("home/Applications/Demo Tool.app", "Demo Tool");
    // Has to stay in scope until discover() has run. It hides the fixture member of the same name
    // only inside this body; path() is a member function and still uses the member.
    const ScopedEnvironment home("HOME", path("home"));
    const auto applications = AppDiscoveryService().discover();
    // The default search may also list applications installed on the machine, so this looks for
    // one match instead of comparing the whole list.
    EXPECT_TRUE(std::any_of(applications.begin(), applications.end(), [&](const InstalledApplication& application) {
        return application.url.path == path("home/Applications/Demo Tool.app") && application.name == "Demo Tool";
    }));
}

// Tool.app is four levels below Applications, one too many, but three below Applications/A.
TEST_F(AppDiscoveryServiceTest, DepthCountsFromEachRoot) {
    bundle("Applications/A/B/C/Tool.app", "Tool");
    EXPECT_TRUE(discoveredPaths({"Applications"}).empty());
    EXPECT_EQ(discoveredPaths({"Applications/A"}), std::vector<std::string>{"Applications/A/B/C/Tool.app"});
}

// "Same" and "same" compare equal without case, so the order of the roots decides between them.
// "early" sorts first whichever root is searched first, which shows that the sort covers all roots
// together.
TEST_F(AppDiscoveryServiceTest, EqualNamesKeepTheirDiscoveryOrder) {
    bundle("First/Same.app", "Same");
    bundle("Second/same.app", "same");
    bundle("Second/Early.app", "early");
    EXPECT_EQ(discoveredPaths({"Second", "First"}),
              (std::vector<std::string>{"Second/Early.app", "Second/same.app", "First/Same.app"}));
    EXPECT_EQ(discoveredPaths({"First", "Second"}),
              (std::vector<std::string>{"Second/Early.app", "First/Same.app", "Second/same.app"}));
}

// The name is taken from the display name, then from the bundle name, then from the file name.
TEST_F(AppDiscoveryServiceTest, MakesAnApplicationFromWhatTheBundleSays) {
    home.app("Full.app").displayName("Full Name").name("Short").identifier("com.example.full").version("2.5.1")
        .binaryPlist().build();
    // An empty display name counts as present, so the result is "" and "Named" is not used.
    home.app("EmptyDisplay.app").displayName("").name("Named").build();
    // Numbers are not accepted as text: the display name 7 falls through to "Fallback", and the
    // version 3 reads as absent.
    home.app("NumberName.app").info("CFBundleDisplayName", 7).name("Fallback").info("CFBundleShortVersionString", 3)
        .build();
    home.app("No Info.app").withoutInfoPlist().build();

    const InstalledApplication full = AppDiscoveryService::makeApplication(FileURL::directory(path("Full.app")));
    EXPECT_EQ(full, (InstalledApplication{FileURL::directory(path("Full.app")), "Full Name", "com.example.full",
                                          "2.5.1", false}));
    EXPECT_EQ(AppDiscoveryService::makeApplication(FileURL::directory(path("EmptyDisplay.app"))).name, "");
    const auto numbered = AppDiscoveryService::makeApplication(FileURL::directory(path("NumberName.app")));
    EXPECT_EQ(numbered.name, "Fallback");
    EXPECT_EQ(numbered.version, std::nullopt);
    // Having no Info.plist and having no folder at all give the same result.
    for (const char* bare : {"No Info.app", "Missing.app"}) {
        const auto application = AppDiscoveryService::makeApplication(FileURL::directory(path(bare)));
        // Drops the four characters of ".app", so "No Info.app" becomes "No Info".
        EXPECT_EQ(application.name, std::string(bare).substr(0, std::string(bare).size() - 4));
        EXPECT_EQ(application.bundleIdentifier, std::nullopt);
        EXPECT_EQ(application.version, std::nullopt);
    }
}

// The path alone decides, so these bundles need not exist where the test runs. "/SystemX" begins
// with the same letters but is another folder, so comparing a bare "/System" prefix would not be
// enough.
TEST_F(AppDiscoveryServiceTest, OnlyBundlesUnderSystemAreSystemApplications) {
    EXPECT_TRUE(AppDiscoveryService::makeApplication(FileURL::directory("/System/Applications/Notes.app"))
                    .isSystemApplication);
    EXPECT_FALSE(
        AppDiscoveryService::makeApplication(FileURL::directory("/Applications/Safari.app")).isSystemApplication);
    EXPECT_FALSE(AppDiscoveryService::makeApplication(FileURL::directory("/SystemX/Tool.app")).isSystemApplication);
}

using VolumeFacts = AppDiscoveryService::VolumeFacts;

// Makes facts that pass every condition, so a test can change one field and see the effect of that
// field alone.
VolumeFacts externalVolume(const std::string& path, const std::string& name) {
    return VolumeFacts{.url = FileURL::directory(path), .name = name, .isBrowsable = true, .isLocal = true,
                       .isReadOnly = false, .isBootableOS = false, .hasApplicationsSubfolder = false,
                       .isExternal = true};
}

// The second and third volumes are dropped through their names, since their flags are left as they
// were made. "Com.Apple.Stuff" stays, so the name rule does not catch that capitalized spelling.
TEST(AppDiscoveryVolumesTest, OnlyWritableLocalNonSystemExternalVolumesQualify) {
    std::vector<VolumeFacts> volumes = {
        externalVolume("/Volumes/Data", "Data"),
        externalVolume("/Volumes/Backups", "Backups of TimeMachine"),
        externalVolume("/Volumes/Apple", "com.apple.TimeMachine.localsnapshots"),
        externalVolume("/Volumes/Cased", "Com.Apple.Stuff"),
        externalVolume("/Volumes/Share", "Share"),
        externalVolume("/Volumes/Macintosh HD 2", "Macintosh HD 2"),
        externalVolume("/Volumes/Image", "Image"),
        externalVolume("/", "Macintosh HD"),
        externalVolume("/Volumes/Hidden", "Hidden"),
        externalVolume("/home", "home"),
        externalVolume("/media/user/Stick", "Stick"),
    };
    // The indexes follow the order of the list above, from 4 for Share to 9 for home, so a row
    // inserted before them shifts the meaning of each. Stick, at 10, stays unchanged and shows
    // that a mount point outside /Volumes qualifies too.
    volumes[4].isLocal = false;
    volumes[5].isBootableOS = true;
    volumes[6].isReadOnly = true;
    volumes[7].isExternal = false;
    volumes[8].isBrowsable = false;
    volumes[9].isExternal = false;
    std::vector<std::string> names;
    for (const auto& volume : AppDiscoveryService::qualifyingExternalVolumes(volumes)) names.push_back(volume.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "Com.Apple.Stuff", "Stick"}));
}

// The unqualified network volume yields no roots, so the qualifying rules apply here as well.
// Applications is a root of its own next to its volume; because depth counts from each root, the
// search gets one level deeper there.
TEST(AppDiscoveryVolumesTest, ExternalRootsAreTheVolumeAndItsApplicationsFolder) {
    VolumeFacts withApplications = externalVolume("/Volumes/Data", "Data");
    withApplications.hasApplicationsSubfolder = true;
    VolumeFacts network = externalVolume("/Volumes/Share", "Share");
    network.isLocal = false;
    const auto roots = AppDiscoveryService::externalApplicationRoots(
        {withApplications, network, externalVolume("/Volumes/Stick", "Stick")});
    std::vector<std::string> paths;
    for (const auto& root : roots) paths.push_back(root.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/Volumes/Data", "/Volumes/Data/Applications", "/Volumes/Stick"}));
}

TEST(AppDiscoveryVolumesTest, FactsComeFromTheVolumeAndWhatItHolds) {
    TemporaryFolder folder;
    // This folder is what makes the first volume count as bootable, and the Applications folder
    // below sets the other flag. Stick stays empty, so both are false for it.
    ASSERT_TRUE(createDirectories(folder.path() + "/Mac/System/Library/CoreServices"));
    ASSERT_TRUE(createDirectories(folder.path() + "/Mac/Applications"));
    ASSERT_TRUE(createDirectories(folder.path() + "/Stick"));
    // The first entry leaves out the last member, which keeps its default. The second has no name
    // and gets that of its folder, "Stick".
    const std::vector<MountedVolume> mounted = {
        {FileURL::directory(folder.path() + "/Mac"), "Macintosh HD", true, true, false},
        {FileURL::directory(folder.path() + "/Stick"), std::nullopt, false, false, true, true},
    };
    const auto facts = AppDiscoveryService::mountedVolumeFacts(mounted);
    // Stops the test here if the count is wrong, since indexing past the end below would be
    // undefined.
    ASSERT_EQ(facts.size(), 2u);
    // The flags are positional: browsable, local, read-only, bootable, has an Applications folder
    // and, where given, external.
    EXPECT_EQ(facts[0], (VolumeFacts{FileURL::directory(folder.path() + "/Mac"), "Macintosh HD", true, true, false,
                                     true, true}));
    EXPECT_EQ(facts[1], (VolumeFacts{FileURL::directory(folder.path() + "/Stick"), "Stick", false, false, true,
                                     false, false, true}));
}

}  // namespace
}  // namespace corvanta
