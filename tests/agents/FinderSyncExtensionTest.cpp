/*
 * Drives the extension through a fake host whose queues and clock move only when a test moves
 * them, so orders that threads would produce by chance are replayed exactly. A refresh passes
 * through the host in steps: an immediate assignment of the base folders, a listing queued in the
 * background, then its result queued on the main queue. The fake keeps the assigned folders, live
 * watches and opened URLs for the tests to compare. The first tests cover the menu and the
 * hand-off URL, the fixture's tests the folder registration.
 */
#include "agents/finder-extension/FinderSyncExtension.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

// The file manager and the system as the extension sees them, with work run when the test says.
class FakeHost final : public FinderSyncHost {
public:
    // Ties an entry in the host's watches to the life of the handle: dropping the handle erases
    // the callback, so the map shows which folders are still watched. Entries are keyed by path,
    // and the host has to outlive its handles.
    struct FakeWatch final : Watch {
        FakeHost* host;
        std::string path;
        FakeWatch(FakeHost* host, std::string path) : host(host), path(std::move(path)) {}
        ~FakeWatch() override { host->watches.erase(path); }
    };

    std::optional<std::set<FileURL>> directoryURLs() const override { return directories; }
    void setDirectoryURLs(std::set<FileURL> urls) override {
        // Counting assignments lets a test tell a repeated assignment of an equal set from none at
        // all, which the set alone can't show.
        directories = std::move(urls);
        ++assignments;
    }
    std::vector<FileURL> selectedItemURLs() const override { return selection; }
    std::string homeFolder() const override { return "/home/ada"; }
    std::optional<std::vector<FinderVolume>> mountedVolumes() const override { return volumes; }
    std::unique_ptr<Watch> watchFolder(const std::string& path, std::function<void()> onWrite) override {
        watches[path] = std::move(onWrite);
        return std::make_unique<FakeWatch>(this, path);
    }
    void runInBackground(std::function<void()> work) override { background.push_back(std::move(work)); }
    void runOnMain(std::function<void()> work) override { main.push_back(std::move(work)); }
    // Stores the absolute due time, so work queued at 800 ms with a delay of 1000 ms is due at
    // 1800 ms however the clock gets there.
    void runOnMainAfter(std::chrono::milliseconds delay, std::function<void()> work) override {
        delayed.emplace(now + delay, std::move(work));
    }
    void openURL(const std::string& url) override { opened.push_back(url); }

    // Runs background work before main work until both queues are empty, including what the work
    // itself adds. Delayed work stays put; only advance() runs it.
    void runUntilIdle() {
        while (!background.empty() || !main.empty()) {
            auto& queue = background.empty() ? main : background;
            // The work leaves the queue before it runs, because it may push to the same queue.
            auto work = std::move(queue.front());
            queue.pop_front();
            work();
        }
    }
    // Runs what falls due up to and including the end time, in due order.
    void advance(std::chrono::milliseconds by) {
        const auto end = now + by;
        while (!delayed.empty() && delayed.begin()->first <= end) {
            // The clock stands at the due time while the work runs, so a delay it asks for counts
            // from there, and runs in this same call if it ends in time.
            now = delayed.begin()->first;
            auto work = std::move(delayed.begin()->second);
            delayed.erase(delayed.begin());
            work();
        }
        now = end;
    }

    // Empty until the first assignment, which differs from an assigned empty set.
    std::optional<std::set<FileURL>> directories;
    int assignments = 0;
    std::vector<FileURL> selection;
    std::optional<std::vector<FinderVolume>> volumes;
    std::map<std::string, std::function<void()>> watches;
    std::deque<std::function<void()>> background;
    std::deque<std::function<void()>> main;
    std::multimap<std::chrono::milliseconds, std::function<void()>> delayed;
    std::chrono::milliseconds now{0};
    std::vector<std::string> opened;
};

std::set<FileURL> folders(std::initializer_list<std::string> paths) {
    std::set<FileURL> set;
    for (const auto& path : paths) set.insert(FileURL::directory(path));
    return set;
}

TEST(FinderSyncExtensionTest, OffersTheItemForASelectionHoldingAnApplicationAndHandsOverTheFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        std::optional<std::string> url;
    };
    // The URL carries the path without a trailing slash: "/Volumes/Disk/Tool.APP/" becomes
    // "/Volumes/Disk/Tool.APP". A case without a URL expects neither a menu item nor an opened
    // URL.
    const Case cases[] = {
        {"folder and application", {"/Users/ada/Documents", "/Applications/Example.app"},
         "corvanta://uninstall?path=/Applications/Example.app"},
        {"two applications", {"/Applications/First.app", "/Applications/Second.app"},
         "corvanta://uninstall?path=/Applications/First.app"},
        {"upper-case extension", {"/Volumes/Disk/Tool.APP/"}, "corvanta://uninstall?path=/Volumes/Disk/Tool.APP"},
        {"no application", {"/Users/ada/Documents", "/Applications/Readme.txt"}, std::nullopt},
        {"nothing selected", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeHost host;
        for (const auto& path : c.selection) host.selection.push_back(FileURL::directory(path));
        FinderSyncExtension extension(host);

        const auto item = extension.menu(FinderSyncExtension::MenuKind::contextualMenuForItems);
        EXPECT_EQ(item.has_value(), c.url.has_value()) << c.name;
        if (item) {
            EXPECT_EQ(*item, (FinderSyncExtension::MenuItem{"Uninstall with Corvanta", "trash", "Uninstall with Corvanta"}));
        }
        // These kinds offer nothing even when an application is selected.
        for (auto kind : {FinderSyncExtension::MenuKind::contextualMenuForContainer,
                          FinderSyncExtension::MenuKind::contextualMenuForSidebar,
                          FinderSyncExtension::MenuKind::toolbarItemMenu}) {
            EXPECT_FALSE(extension.menu(kind)) << c.name;
        }
        // Called even where no item was offered, so the action has to cope by itself with a
        // selection that holds no application.
        extension.uninstallSelected();
        EXPECT_EQ(host.opened, c.url ? std::vector<std::string>{*c.url} : std::vector<std::string>{}) << c.name;
    }
}

TEST(FinderSyncExtensionTest, AnAwkwardFileNameStaysOneQueryValue) {
    const std::string path = "/Users/ada/Apps/R&D #1 100%\nTool.app";
    const auto url = FinderSyncExtension::handoffURL({FileURL::directory(path)});
    ASSERT_TRUE(url);
    const std::string prefix = "corvanta://uninstall?path=";
    ASSERT_TRUE(url->starts_with(prefix));
    const std::string value = url->substr(prefix.size());
    // A raw "&" would start another parameter and a raw "#" would end the query, cutting the path
    // short. Decoding must then give back the exact path, line break included.
    EXPECT_EQ(value.find_first_of("&#=?\n "), std::string::npos);
    EXPECT_EQ(percentDecode(value), path);
}

// A disk with more folders than get registered, plus entries that must be left out, and volumes
// covering the three states of the second field.
class FinderSyncFoldersTest : public ::testing::Test {
protected:
    FinderSyncFoldersTest() {
        // 250 folders exceed the 200 that are taken. The zero padding makes name order equal
        // number order, so the last one taken is "Folder 199".
        for (int index = 0; index < 250; ++index) {
            char name[16];
            std::snprintf(name, sizeof name, "Folder %03d", index);
            std::filesystem::create_directory(disk.path() + "/" + name);
        }
        // Most of the extra entries sort before "Folder 000", so one wrongly accepted would become
        // the first top-level folder and fail the check on front().
        for (const char* name : {".hidden", "Archive.bundle", "Tool.app"}) std::filesystem::create_directory(disk.path() + "/" + name);
        std::filesystem::create_directory_symlink(disk.path() + "/Folder 000", disk.path() + "/AAA link");
        std::ofstream(disk.path() + "/AAA file") << "";
        // Only the disk marked true is listed and watched. The false and unset ones add just their
        // Applications folder, and "/" gets no watch although it is marked true.
        host.volumes = std::vector<FinderVolume>{{FileURL::directory("/"), true},
                                                 {FileURL::directory(disk.path()), true},
                                                 {FileURL::directory("/net/share"), false},
                                                 {FileURL::directory("/mnt/odd"), std::nullopt}};
    }

    // What has to be registered without reading any disk: the root, the home folder and an
    // Applications folder for each volume.
    std::set<FileURL> base() const {
        return folders({"/", "/home/ada", "/Applications", disk.path() + "/Applications", "/net/share/Applications",
                        "/mnt/odd/Applications"});
    }

    TemporaryFolder disk;
    FakeHost host;
};

TEST_F(FinderSyncFoldersTest, RegistersTheBaseAtOnceAndTheLocalDisksTopFoldersAfterTheirListing) {
    FinderSyncExtension extension(host);
    // No queue has run yet, so the constructor itself must have assigned the base.
    EXPECT_EQ(host.directories, base());
    EXPECT_EQ(host.watches.size(), 1u);
    EXPECT_TRUE(host.watches.contains(disk.path()));

    host.runUntilIdle();
    std::set<FileURL> expected = base();
    // The expected set comes from the function under test, so the size, first and last entries are
    // pinned separately.
    const auto topLevel = FinderSyncExtension::topLevelFolders(disk.path());
    ASSERT_EQ(topLevel.size(), 200u);
    EXPECT_EQ(topLevel.front(), FileURL::directory(disk.path() + "/Folder 000"));
    EXPECT_EQ(topLevel.back(), FileURL::directory(disk.path() + "/Folder 199"));
    expected.insert(topLevel.begin(), topLevel.end());
    EXPECT_EQ(host.directories, expected);
    // One assignment for the base and one for the finished listing.
    EXPECT_EQ(host.assignments, 2);
}

TEST_F(FinderSyncFoldersTest, ABurstOfRootChangesRefreshesOnceASecondAfterTheLast) {
    // Starts from an empty disk; behind the 250 existing folders, "Three" would sort past the
    // limit of 200 and never show up.
    std::filesystem::remove_all(disk.path());
    std::filesystem::create_directory(disk.path());
    FinderSyncExtension extension(host);
    host.runUntilIdle();
    const int assignments = host.assignments;

    // Changes come at 0, 400 and 800 ms, and the loop leaves the clock at 1200 ms. Each change
    // restarts the one-second wait, so the refresh is due at 1800 ms: 599 ms more reaches 1799 and
    // must start nothing, the next millisecond must start one listing.
    for (const char* name : {"One", "Two", "Three"}) {
        std::filesystem::create_directory(disk.path() + "/" + name);
        host.watches.at(disk.path())();
        host.advance(400ms);
    }
    EXPECT_TRUE(host.background.empty());
    host.advance(599ms);
    EXPECT_TRUE(host.background.empty());
    host.advance(1ms);
    EXPECT_EQ(host.background.size(), 1u);
    host.runUntilIdle();
    EXPECT_EQ(host.assignments, assignments + 1);
    EXPECT_TRUE(host.directories->contains(FileURL::directory(disk.path() + "/Three")));

    // Nothing changed: the same set is not assigned again.
    host.watches.at(disk.path())();
    host.advance(1s);
    host.runUntilIdle();
    EXPECT_EQ(host.assignments, assignments + 1);
}

TEST_F(FinderSyncFoldersTest, OnlyTheNewerOfTwoOverlappingRefreshesApplies) {
    FinderSyncExtension extension(host);
    // The constructor's own listing is still queued, so two refreshes now overlap.
    extension.refreshDirectoryURLs(false);
    ASSERT_EQ(host.background.size(), 2u);
    const auto runNext = [](std::deque<std::function<void()>>& queue) {
        auto work = std::move(queue.front());
        queue.pop_front();
        work();
    };
    runNext(host.background);  // the older listing sees "Folder 000"
    std::filesystem::remove_all(disk.path() + "/Folder 000");
    runNext(host.background);
    ASSERT_EQ(host.main.size(), 2u);
    std::swap(host.main.front(), host.main.back());  // and its result arrives last
    host.runUntilIdle();
    EXPECT_FALSE(host.directories->contains(FileURL::directory(disk.path() + "/Folder 000")));
    // With "Folder 000" gone, the first 200 names end at "Folder 200", which shows that the newer
    // listing was applied.
    EXPECT_TRUE(host.directories->contains(FileURL::directory(disk.path() + "/Folder 200")));

    // Unmounting: the disk's folders and watcher go at once.
    host.volumes = std::vector<FinderVolume>{{FileURL::directory("/"), true}};
    // Checked without running the queues: the smaller set and the dropped watch must be in place
    // when the call returns.
    extension.volumesChanged();
    EXPECT_EQ(host.directories, folders({"/", "/home/ada", "/Applications"}));
    EXPECT_TRUE(host.watches.empty());
}

}  // namespace
}  // namespace corvanta
