#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "kit/analysis/AppDiscoveryService.h"
#include "platform/foundation/FileIO.h"
#include "platform/plist/PropertyList.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

enum class PlistForm { xml, binary };

class AppDiscoveryServiceTest : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return folder.path() + "/" + relative; }

    void folderAt(const std::string& relative) { ASSERT_TRUE(createDirectories(path(relative))); }

    void bundle(const std::string& relative, PlistValue::Dictionary info, PlistForm form = PlistForm::xml) {
        folderAt(relative + "/Contents");
        const PlistValue value(std::move(info));
        const std::string bytes = form == PlistForm::xml ? xmlPropertyList(value) : binaryPropertyList(value);
        ASSERT_TRUE(writeFileAtomically(path(relative + "/Contents/Info.plist"), bytes));
    }

    static PlistValue::Dictionary named(const std::string& name, const std::string& identifier) {
        return {{"CFBundleName", name}, {"CFBundleIdentifier", identifier}, {"CFBundleShortVersionString", "1.0"}};
    }

    std::vector<std::string> discoveredPaths(std::vector<std::string> roots) const {
        std::vector<FileURL> urls;
        for (const auto& root : roots) urls.push_back(FileURL::directory(path(root)));
        std::vector<std::string> found;
        for (const auto& application : AppDiscoveryService(urls).discover())
            found.push_back(application.url.path.substr(folder.path().size() + 1));
        return found;
    }

    TemporaryFolder folder;
};

TEST_F(AppDiscoveryServiceTest, FindsBundlesUpToThreeLevelsDownSortedByNameOnce) {
    bundle("Applications/Zeta.app", named("Zeta", "com.example.zeta"), PlistForm::binary);
    bundle("Applications/beta.app", named("beta", "com.example.beta"));
    bundle("Applications/Alpha.app", {{"CFBundleDisplayName", "alpha"}, {"CFBundleName", "Zz"}}, PlistForm::binary);
    bundle("Applications/Host.app", named("Host", "com.example.host"));
    bundle("Applications/Host.app/Contents/Library/LoginItems/Helper.app", named("Helper", "com.example.helper"));
    bundle("Applications/Vendor/Suite/Tool.app", named("Tool", "com.example.tool"), PlistForm::binary);
    bundle("Applications/Vendor/Suite/Deeper/Lost.app", named("Lost", "com.example.lost"));
    bundle("Applications/Shouting.APP", named("Shouting", "com.example.shouting"));
    bundle("Applications/.Hidden.app", named("Hidden", "com.example.hidden"));
    bundle("Applications/.cache/Cached.app", named("Cached", "com.example.cached"));
    folderAt("Applications/Bare.app");
    ASSERT_TRUE(writeFileAtomically(path("Applications/Plain.app"), "not a bundle"));
    ASSERT_EQ(::symlink(path("Applications/Zeta.app").c_str(), path("Applications/Linked.app").c_str()), 0);
    ASSERT_EQ(::symlink(path("Applications/Vendor").c_str(), path("Applications/VendorLink").c_str()), 0);
    bundle("Volume/Applications/tool.app", named("tool", "com.other.tool"));

    // The second root is the first one spelt differently; the last two reach bundles found before.
    const auto found =
        discoveredPaths({"Applications", "Applications/./Vendor/../", "Missing", "Volume", "Volume/Applications"});
    EXPECT_EQ(found, (std::vector<std::string>{"Applications/Alpha.app", "Applications/Bare.app",
                                               "Applications/beta.app", "Applications/Host.app",
                                               "Applications/Shouting.APP", "Applications/Vendor/Suite/Tool.app",
                                               "Volume/Applications/tool.app", "Applications/Zeta.app"}));
}

TEST_F(AppDiscoveryServiceTest, SearchesTheHomeApplicationsFolderByDefault) {
    bundle("home/Applications/Demo Tool.app", named("Demo Tool", "com.example.demo"));
    const ScopedEnvironment home("HOME", path("home"));
    const auto applications = AppDiscoveryService().discover();
    EXPECT_TRUE(std::any_of(applications.begin(), applications.end(), [&](const InstalledApplication& application) {
        return application.url.path == path("home/Applications/Demo Tool.app") && application.name == "Demo Tool";
    }));
}

TEST_F(AppDiscoveryServiceTest, DepthCountsFromEachRoot) {
    bundle("Applications/A/B/C/Tool.app", named("Tool", "com.example.tool"));
    EXPECT_TRUE(discoveredPaths({"Applications"}).empty());
    EXPECT_EQ(discoveredPaths({"Applications/A"}), std::vector<std::string>{"Applications/A/B/C/Tool.app"});
}

TEST_F(AppDiscoveryServiceTest, EqualNamesKeepTheirDiscoveryOrder) {
    bundle("First/Same.app", named("Same", "com.example.first"));
    bundle("Second/same.app", named("same", "com.example.second"));
    bundle("Second/Early.app", named("early", "com.example.early"));
    EXPECT_EQ(discoveredPaths({"Second", "First"}),
              (std::vector<std::string>{"Second/Early.app", "Second/same.app", "First/Same.app"}));
    EXPECT_EQ(discoveredPaths({"First", "Second"}),
              (std::vector<std::string>{"Second/Early.app", "First/Same.app", "Second/same.app"}));
}

TEST_F(AppDiscoveryServiceTest, MakesAnApplicationFromWhatTheBundleSays) {
    bundle("Full.app", {{"CFBundleDisplayName", "Full Name"},
                        {"CFBundleName", "Short"},
                        {"CFBundleIdentifier", "com.example.full"},
                        {"CFBundleShortVersionString", "2.5.1"}},
           PlistForm::binary);
    bundle("EmptyDisplay.app", {{"CFBundleDisplayName", ""}, {"CFBundleName", "Named"}});
    bundle("NumberName.app", {{"CFBundleDisplayName", 7}, {"CFBundleName", "Fallback"}, {"CFBundleShortVersionString", 3}});
    folderAt("No Info.app/Contents");

    const InstalledApplication full = AppDiscoveryService::makeApplication(FileURL::directory(path("Full.app")));
    EXPECT_EQ(full, (InstalledApplication{FileURL::directory(path("Full.app")), "Full Name", "com.example.full",
                                          "2.5.1", false}));
    EXPECT_EQ(AppDiscoveryService::makeApplication(FileURL::directory(path("EmptyDisplay.app"))).name, "");
    const auto numbered = AppDiscoveryService::makeApplication(FileURL::directory(path("NumberName.app")));
    EXPECT_EQ(numbered.name, "Fallback");
    EXPECT_EQ(numbered.version, std::nullopt);
    for (const char* bare : {"No Info.app", "Missing.app"}) {
        const auto application = AppDiscoveryService::makeApplication(FileURL::directory(path(bare)));
        EXPECT_EQ(application.name, std::string(bare).substr(0, std::string(bare).size() - 4));
        EXPECT_EQ(application.bundleIdentifier, std::nullopt);
        EXPECT_EQ(application.version, std::nullopt);
    }
}

TEST_F(AppDiscoveryServiceTest, OnlyBundlesUnderSystemAreSystemApplications) {
    EXPECT_TRUE(AppDiscoveryService::makeApplication(FileURL::directory("/System/Applications/Notes.app"))
                    .isSystemApplication);
    EXPECT_FALSE(
        AppDiscoveryService::makeApplication(FileURL::directory("/Applications/Safari.app")).isSystemApplication);
    EXPECT_FALSE(AppDiscoveryService::makeApplication(FileURL::directory("/SystemX/Tool.app")).isSystemApplication);
}

using VolumeFacts = AppDiscoveryService::VolumeFacts;

VolumeFacts externalVolume(const std::string& path, const std::string& name) {
    return VolumeFacts{.url = FileURL::directory(path), .name = name, .isBrowsable = true, .isLocal = true,
                       .isReadOnly = false, .isBootableOS = false, .hasApplicationsSubfolder = false};
}

TEST(AppDiscoveryVolumesTest, OnlyWritableLocalNonSystemVolumesUnderVolumesQualify) {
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
        externalVolume("/VolumesX/Other", "Other"),
    };
    volumes[4].isLocal = false;
    volumes[5].isBootableOS = true;
    volumes[6].isReadOnly = true;
    volumes[8].isBrowsable = false;
    std::vector<std::string> names;
    for (const auto& volume : AppDiscoveryService::qualifyingExternalVolumes(volumes)) names.push_back(volume.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "Com.Apple.Stuff"}));
}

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
    ASSERT_TRUE(createDirectories(folder.path() + "/Mac/System/Library/CoreServices"));
    ASSERT_TRUE(createDirectories(folder.path() + "/Mac/Applications"));
    ASSERT_TRUE(createDirectories(folder.path() + "/Stick"));
    const std::vector<MountedVolume> mounted = {
        {FileURL::directory(folder.path() + "/Mac"), "Macintosh HD", true, true, false},
        {FileURL::directory(folder.path() + "/Stick"), std::nullopt, false, false, true},
    };
    const auto facts = AppDiscoveryService::mountedVolumeFacts(mounted);
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0], (VolumeFacts{FileURL::directory(folder.path() + "/Mac"), "Macintosh HD", true, true, false,
                                     true, true}));
    EXPECT_EQ(facts[1], (VolumeFacts{FileURL::directory(folder.path() + "/Stick"), "Stick", false, false, true,
                                     false, false}));
}

}  // namespace
}  // namespace corvanta
