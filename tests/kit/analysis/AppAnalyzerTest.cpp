/*
 * Runs the leftover analysis of a sample app against home, system and receipt folders built on
 * disk under one temporary folder, then checks which items are reported and with what tier, score
 * and evidence. Tests arrange files through the fixture's builders, adjust the shared identity and
 * analyzer hooks, and only then analyze, because the snapshot describes the disk at that moment.
 * Separate tests probe the folder walk, the search table, running-app detection and vendor
 * matching directly. The last group starts from installed-app records instead of a ready identity,
 * so signatures, receipts and peer apps have to be gathered first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "kit/records/ItemResourceValues.h"
#include "platform/plist/PropertyList.h"
#include "testing/FixtureFiles.h"
#include "testing/MachOWriter.h"
#include "tests/kit/analysis/AnalyzerFixture.h"

namespace corvanta {
namespace {

using test::daysAgo;
using test::EvidenceText;
using test::texts;
using Dictionary = PlistValue::Dictionary;
using Array = PlistValue::Array;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// What a finding is, without its random identifiers.
struct Outline {
    std::string path;  // relative to the temporary folder
    FindingConfidence confidence;
    std::int64_t score;
    friend bool operator==(const Outline&, const Outline&) = default;
    // GoogleTest prints values through this operator, so a failed list comparison shows path, tier
    // and score instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Outline& o) {
        return out << o.path << " " << toString(o.confidence) << " " << o.score;
    }
};

// Every entry below a folder with what a change would touch: type, size, link target, dates.
std::map<std::string, std::string> treeState(const std::string& root) {
    std::map<std::string, std::string> state;
    // The iterator does not enter linked folders by default, so a linked folder's contents are
    // recorded once, under their real path. The root itself gets no entry, but adding or removing
    // something directly in it still changes the set of keys.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // Values come from lstat, so a link is described as itself and not as its target. The
        // change time is included because it moves on a chmod or rename and also when someone sets
        // the modification time back. Access time is left out, since merely reading a file may
        // update it.
        std::string description = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                                  std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) +
                                  " " + std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec);
        // The size of a link is the length of its target text, so retargeting to a path of equal
        // length would not show there; the target is recorded as well.
        if (S_ISLNK(info.st_mode)) description += " -> " + std::filesystem::read_symlink(entry.path()).string();
        state[entry.path().string()] = description;
    }
    return state;
}

class AppAnalyzerTest : public test::AnalyzerFixture {
protected:
    // Keeps the snapshot's order, so comparing outlines also checks sorting. The cut removes the
    // temporary folder and the slash after it: with a folder of /tmp/x, /tmp/x/home/Library
    // becomes home/Library. Each finding must therefore lie below that folder.
    std::vector<Outline> outline(const AnalysisSnapshot& snapshot) const {
        std::vector<Outline> result;
        for (const auto& finding : snapshot.findings)
            result.push_back({finding.url.path.substr(folder.path().size() + 1), finding.confidence, finding.score});
        return result;
    }
    // Returns a pointer into the snapshot, or null when no finding has exactly this path. The
    // snapshot must be a named variable that outlives the pointer; passing a temporary would leave
    // it dangling.
    const FileFinding* findingAt(const AnalysisSnapshot& snapshot, const std::string& path) const {
        for (const auto& finding : snapshot.findings) {
            if (finding.url.path == path) return &finding;
        }
        return nullptr;
    }
    // Writes a launch job into either the home or the system tree, depending on the builder
    // passed. The label is independent of the file name, and without a program the
    // ProgramArguments key is absent altogether, so a test can vary each clue separately.
    std::string launchPlist(MacHomeBuilder& where, const std::string& relative, const std::string& label,
                            const std::optional<std::string>& program = std::nullopt) {
        Dictionary definition{{"Label", label}};
        if (program) definition["ProgramArguments"] = Array{*program};
        return where.plist(relative, definition, PlistFormat::binary);
    }
    // Builds the bundle at the same path on each call, which lets a loop rebuild it with another
    // date. Tests that skip this call analyze an app whose bundle is not there.
    std::string buildApp(std::optional<Date> modified = std::nullopt) {
        BundleBuilder builder = home.app("Applications/Sample.app").identifier("com.example.App").name("Sample");
        if (modified) builder.modified(*modified);
        return builder.build();
    }
    // Leftovers of Sample in many rows of the search table, and things that are not its.
    void buildLeftovers() {
        home.standardFolders();
        home.folder("Library/Caches/com.example.App");
        home.file("Library/Caches/com.example.App/Cache.db", 8192);
        // The target lies within Caches, so this link is expected as a finding of its own, next to
        // the folder it points to.
        home.symlink("Library/Caches/com.example.App.link", home.path("Library/Caches/com.example.App"));
        // The name matches, but the target lies outside Caches, and the expected list has no row
        // for it. The target folder is made afterwards, which works because a link can be created
        // before its target exists.
        home.symlink("Library/Caches/com.example.App.outside", home.path("elsewhere"));
        home.folder("elsewhere");
        home.folder("Library/Caches/org.other.Thing");
        home.plist("Library/Preferences/com.example.App.plist", Dictionary{{"key", 1}}, PlistFormat::binary);
        home.plist("Library/Preferences/ByHost/com.example.App.0A1B2C3D.plist", Dictionary{});
        home.folder("Library/Application Support/com.example.App/Sub");
        home.folder("Library/Saved Application State/com.example.App.savedState");
        // Matches by the app's name and not by its identifier, which earns a score of 42 and the
        // review tier.
        home.file("Library/Logs/Sample");
        // The only tie to the app is the team identifier at the front of the name; it has to equal
        // the one put into the identity below.
        home.folder("Library/Group Containers/ABCDE12345.shared");
        launchPlist(home, "Library/LaunchAgents/com.example.App.agent.plist", "com.example.App.agent");
        // The label contains a space. The file is still reported, with 100 points against 85 for
        // the agent above, which names no program inside the bundle, but this label must not turn
        // up among the background service identifiers.
        launchPlist(home, "Library/LaunchAgents/com.example.App.bad.plist", "com.example.App bad",
                    appURL.path + "/Contents/MacOS/Sample");
        launchPlist(home, "Library/LaunchAgents/org.other.agent.plist", "org.other.agent", "/usr/bin/other");
        launchPlist(system, "LaunchDaemons/com.example.App.helper.plist", "com.example.App.helper",
                    appURL.path + "/Contents/Library/LaunchServices/com.example.App.helper");
        launchPlist(system, "LaunchAgents/com.example.App.system.plist", "com.example.App.system",
                    appURL.path + "/Contents/MacOS/Sample");
        fixture::writeFile(receipts().path + "/com.example.App.pkg.bom", std::string(300, 'b'));
        fixture::writeFile(receipts().path + "/com.example.App.pkg.plist", "<plist/>");
        // An empty receipt file: its package is named in the app's own evidence, yet the file gets
        // no row in the expected findings.
        fixture::writeFile(receipts().path + "/com.vendor.sampletool.bom", "");
        identity.teamIdentifier = "ABCDE12345";
        identity.packageReceipts = {"com.example.App.pkg", "com.vendor.sampletool"};
        // Preset so that the analysis has something to merge with: the snapshot is expected to
        // hold this identifier as well as the label of the agent found on disk.
        identity.backgroundServiceIdentifiers = std::vector<std::string>{"com.example.App.login"};
    }
};

TEST_F(AppAnalyzerTest, ALeftoverRichHomeGivesEachItemItsTierAndScoreInOrder) {
    buildApp();
    buildLeftovers();
    const auto snapshot = analyze();

    using C = FindingConfidence;
    // The order is tier first, then falling score, then path. That is why the launch agent with
    // 100 points stands below the preferences with 82, and why ByHost precedes
    // com.example.App.plist within the same score, as an uppercase B sorts before a lowercase c.
    EXPECT_EQ(outline(snapshot),
              (std::vector<Outline>{
                  {"home/Applications/Sample.app", C::safeToRemove, 100},
                  {"home/Library/Caches/com.example.App", C::safeToRemove, 82},
                  {"home/Library/Preferences/ByHost/com.example.App.0A1B2C3D.plist", C::safeToRemove, 82},
                  {"home/Library/Preferences/com.example.App.plist", C::safeToRemove, 82},
                  {"home/Library/LaunchAgents/com.example.App.bad.plist", C::probablyLeftover, 100},
                  {"home/Library/LaunchAgents/com.example.App.agent.plist", C::probablyLeftover, 85},
                  {"home/Library/Saved Application State/com.example.App.savedState", C::probablyLeftover, 82},
                  {"home/Library/Application Support/com.example.App", C::probablyLeftover, 70},
                  {"home/Library/Caches/com.example.App.link", C::probablyLeftover, 67},
                  {"receipts/com.example.App.pkg.bom", C::probablyLeftover, 60},
                  {"receipts/com.example.App.pkg.plist", C::probablyLeftover, 60},
                  {"SystemLibrary/LaunchAgents/com.example.App.system.plist", C::review, 45},
                  {"SystemLibrary/LaunchDaemons/com.example.App.helper.plist", C::review, 45},
                  {"home/Library/Logs/Sample", C::review, 42},
                  {"home/Library/Group Containers/ABCDE12345.shared", C::review, 35},
              }));
    EXPECT_FALSE(snapshot.isApplicationRunning);
    EXPECT_EQ(snapshot.appURL, appURL);
    // Sorted, and extended by just one label from disk. The labels of the bad agent and of the two
    // jobs in the system tree are absent although those files are findings.
    EXPECT_EQ(snapshot.identity.backgroundServiceIdentifiers,
              (std::vector<std::string>{"com.example.App.agent", "com.example.App.login"}));
    // Copying the one field that analysis extends makes the equality check prove that the other
    // fields came through unchanged.
    AppIdentity expectedIdentity = identity;
    expectedIdentity.backgroundServiceIdentifiers = snapshot.identity.backgroundServiceIdentifiers;
    EXPECT_EQ(snapshot.identity, expectedIdentity);

    const FileFinding* group = findingAt(snapshot, homePath("Library/Group Containers/ABCDE12345.shared"));
    ASSERT_TRUE(group);
    EXPECT_EQ(texts(group->evidence).back(),
              (EvidenceText{EvidenceKind::sharedOwnership,
                            "Another installed app also matches this item, so it is held at Review only.", 0}));
    const FileFinding* application = findingAt(snapshot, appURL.path);
    ASSERT_TRUE(application);
    // Receipts add no points here, since the selected bundle already has 100. Both packages are
    // listed, including the one whose receipt file is empty.
    EXPECT_EQ(texts(application->evidence),
              (std::vector<EvidenceText>{
                  {EvidenceKind::selectedApplication, "This is the application bundle you selected.", 100},
                  {EvidenceKind::packageReceipt, "Installer receipt found: com.example.App.pkg.", 0},
                  {EvidenceKind::packageReceipt, "Installer receipt found: com.vendor.sampletool.", 0}}));
    const FileFinding* receipt = findingAt(snapshot, receipts().path + "/com.example.App.pkg.bom");
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->kind, FindingKind::installerReceipt);
    EXPECT_EQ(texts(receipt->evidence),
              (std::vector<EvidenceText>{
                  {EvidenceKind::packageReceipt,
                   "Installer receipt com.example.App.pkg.bom records that this app's package (com.example.App.pkg) was "
                   "installed. Removing it clears that leftover record.",
                   60},
                  {EvidenceKind::requiresAdministrator,
                   "This installer receipt is system-owned, so macOS needs administrator approval to remove it. The "
                   "approved helper moves it to the Trash (recoverable) with no password.",
                   0}}));
    // The expected size is the allocated one, which for this file of 300 bytes is normally larger
    // than its length because disks hand out whole blocks.
    EXPECT_EQ(receipt->byteCount, ItemResourceValues::read(receipt->url).totalAllocatedSize);
    EXPECT_TRUE(receipt->diskIdentity);
}

TEST_F(AppAnalyzerTest, NothingOnDiskChanges) {
    buildApp();
    buildLeftovers();
    // Taken after all building is done, so any difference later can come only from the analysis.
    const auto before = treeState(folder.path());
    analyzer.runningApplications = [&] { return std::vector<RunningApplication>{{1, appURL, "com.example.App"}}; };
    const auto snapshot = analyze();
    EXPECT_TRUE(snapshot.isApplicationRunning);
    EXPECT_EQ(treeState(folder.path()), before);
}

TEST_F(AppAnalyzerTest, WhileTheAppRunsEveryFindingIsInUse) {
    buildApp(daysAgo(200));
    home.folder("Library/Caches/com.example.App");
    // The bundle path is spelled with an extra dot component and no identifier is given, so the
    // match rests on comparing normalized paths.
    analyzer.runningApplications = [&] {
        return std::vector<RunningApplication>{{9, FileURL::directory(appURL.path + "/./"), std::nullopt}};
    };
    const auto snapshot = analyze();
    // Stops the test on a wrong count, because the first finding is read by index further down.
    ASSERT_EQ(snapshot.findings.size(), 2u);
    for (const auto& finding : snapshot.findings) {
        EXPECT_EQ(finding.confidence, FindingConfidence::inUse);
        EXPECT_EQ(finding.evidence.back().kind, EvidenceKind::runningProcess);
    }
    // The running notice comes last and adds 0 points: it changes the tier, not the score.
    EXPECT_EQ(texts(snapshot.findings[0].evidence),
              (std::vector<EvidenceText>{
                  {EvidenceKind::selectedApplication, "This is the application bundle you selected.", 100},
                  {EvidenceKind::modificationAge, "Not modified for about 200 days; age is supporting evidence only.", 3},
                  {EvidenceKind::runningProcess, "The application is currently running, so removal is blocked.", 0}}));
}

TEST_F(AppAnalyzerTest, TheBundleEarnsAgeEvidenceFromOneHundredEightyDays) {
    // One day on either side of the threshold. At 179 days the selection stays the last evidence;
    // at 180 the age entry follows it.
    for (const int days : {179, 180}) {
        SCOPED_TRACE(days);
        buildApp(daysAgo(days));
        const auto snapshot = analyze();
        ASSERT_EQ(snapshot.findings.size(), 1u);
        const FileFinding& application = snapshot.findings[0];
        // Holds for both ages: the 3 points for age would bring the bundle to 103, but the score
        // stops at 100.
        EXPECT_EQ(application.score, 100);
        EXPECT_EQ(application.confidence, FindingConfidence::safeToRemove);
        EXPECT_FALSE(application.isProtectedLocation);
        if (days == 179) {
            EXPECT_EQ(application.evidence.back().kind, EvidenceKind::selectedApplication);
        } else {
            EXPECT_EQ(texts(application.evidence).back(),
                      (EvidenceText{EvidenceKind::modificationAge,
                                    "Not modified for about 180 days; age is supporting evidence only.", 3}));
        }
    }
}

TEST_F(AppAnalyzerTest, AMissingBundleStillGetsItsLeftoversAndEmbeddedEvidenceFollowsTheReceipts) {
    // No bundle is built yet, so the list has the cache folder alone and no row for the
    // application.
    home.folder("Library/Caches/com.example.App");
    EXPECT_EQ(outline(analyze()),
              (std::vector<Outline>{{"home/Library/Caches/com.example.App", FindingConfidence::safeToRemove, 82}}));

    buildApp();
    // Five receipts go in but only the first three are quoted. The evidence is the selection, p1,
    // p2, p3 and then the embedded entry, five in all, with p4 and p5 dropped.
    identity.packageReceipts = {"p1", "p2", "p3", "p4", "p5"};
    const MatchEvidence embedded{"E", EvidenceKind::embeddedComponent, "The app bundle contains a helper.", 0};
    const auto snapshot = analyze({}, {embedded});
    const auto& evidence = snapshot.findings.at(0).evidence;
    ASSERT_EQ(evidence.size(), 5u);
    EXPECT_EQ(evidence[3].explanation, "Installer receipt found: p3.");
    // Equality includes the identifier E, so evidence passed in by the caller has to arrive
    // unaltered instead of being rebuilt.
    EXPECT_EQ(evidence[4], embedded);
}

TEST_F(AppAnalyzerTest, NestedFindingsAreDroppedOnWholePathComponents) {
    // Sub lies inside a reported folder and is not listed separately. A plain text prefix test
    // would also swallow com.example.App.Extra and SampleData, which are siblings; the same-named
    // folders inside Extra and Sample are the ones that must vanish.
    home.folder("Library/Application Support/com.example.App/Sub");
    home.folder("Library/Application Support/com.example.App.Extra/com.example.App");
    home.folder("Library/Application Support/Sample/Sample");
    home.folder("Library/Application Support/SampleData");
    const auto paths = outline(analyze());
    std::vector<std::string> found;
    for (const auto& item : paths) found.push_back(item.path);
    // Only membership matters in this test, so the tier and score order is replaced by a plain
    // sort. Uppercase names come first in it.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"home/Library/Application Support/Sample",
                                               "home/Library/Application Support/SampleData",
                                               "home/Library/Application Support/com.example.App",
                                               "home/Library/Application Support/com.example.App.Extra"}));
}

TEST_F(AppAnalyzerTest, OneItemFoundTwiceKeepsTheHigherScoreAndOnATieTheEarlierLocation) {
    // The first search row covers Application Support two levels deep and so reaches this file.
    // The kind expected below is the one of that row, which is how the tie shows its winner.
    home.file("Library/Application Support/CrashReporter/com.example.App.log");
    // Reached by the first row too, but row 14 searches this folder for recent documents. Its
    // score of 82 and its explanation must win although it comes later in the table.
    home.file("Library/Application Support/com.apple.sharedfilelist/com.example.App.sfl3");
    const auto snapshot = analyze();
    const FileFinding* log = findingAt(snapshot, homePath("Library/Application Support/CrashReporter/com.example.App.log"));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->kind, FindingKind::applicationSupport);
    const FileFinding* list =
        findingAt(snapshot, homePath("Library/Application Support/com.apple.sharedfilelist/com.example.App.sfl3"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->score, 82);
    EXPECT_EQ(list->evidence.back().explanation,
              "This is an app-scoped recent-items list under com.apple.sharedfilelist.");
    // Two files give two findings, so the second discovery of each was merged and not appended.
    EXPECT_EQ(snapshot.findings.size(), 2u);
}

TEST_F(AppAnalyzerTest, TheWalkStaysInsideItsFolderAndWithinItsDepth) {
    home.folder("Library/Caches/a/b/c");
    home.file("Library/Caches/.hidden");
    home.file("Library/Caches/z");
    home.folder("outside");
    home.symlink("Library/Caches/inside-link", home.path("Library/Caches/a"));
    home.symlink("Library/Caches/outside-link", home.path("outside"));
    home.symlink("Library/Caches/dangling", home.path("Library/Caches/none"));
    // Strips the Caches path and its slash, so it accepts only URLs below that folder.
    const auto relative = [&](const std::vector<FileURL>& urls) {
        std::vector<std::string> names;
        for (const auto& url : urls) names.push_back(url.path.substr(home.path("Library/Caches").size() + 1));
        return names;
    };
    const FileURL caches = FileURL::directory(home.path("Library/Caches"));
    // Hidden entries are skipped, and so is the link that leads outside. The dangling link stays,
    // because its target path would lie inside Caches even though nothing exists there.
    EXPECT_EQ(relative(AppAnalyzer::contents(caches, 1)),
              (std::vector<std::string>{"a", "dangling", "inside-link", "z"}));
    // Depth 2 adds a/b but not a/b/c, which is on the third level. The inner link is listed
    // without being entered; otherwise inside-link/b would appear too.
    EXPECT_EQ(relative(AppAnalyzer::contents(caches, 2)),
              (std::vector<std::string>{"a", "a/b", "dangling", "inside-link", "z"}));
    // A missing search folder gives an empty result, not an error, so table rows need not exist on
    // disk.
    EXPECT_TRUE(AppAnalyzer::contents(FileURL::directory(home.path("Library/Missing")), 2).empty());

    // A search folder that is itself a link is walked where it leads.
    home.symlink("Library/Logs", home.path("outside"));
    home.file("outside/entry");
    // Results keep the spelling of the folder that was asked for, Library/Logs/entry, and not the
    // resolved path under outside.
    EXPECT_EQ(AppAnalyzer::contents(FileURL::directory(home.path("Library/Logs")), 1),
              (std::vector<FileURL>{FileURL::file(home.path("Library/Logs/entry"))}));
}

TEST_F(AppAnalyzerTest, TheSearchTableHasEightyThreeRowsInItsOrder) {
    // Neither root has to exist: the table lists candidate places, and the disk is consulted when
    // a row is walked. Indexes are fixed here because row order decides between equal scores.
    const auto locations = analyzer.searchLocations(FileURL::directory("/H"), FileURL::directory("/S"));
    ASSERT_EQ(locations.size(), 83u);
    using K = FindingKind;
    using M = AppAnalyzer::MatchMode;
    EXPECT_EQ(locations[0], (AppAnalyzer::SearchLocation{FileURL::directory("/H/Application Support"),
                                                         K::applicationSupport, false, 2, M::identifier}));
    // ByHost has a match mode of its own, as its file names carry a host part after the
    // identifier, like com.example.App.0A1B2C3D.plist.
    EXPECT_EQ(locations[3].url.path, "/H/Preferences/ByHost");
    EXPECT_EQ(locations[3].mode, M::byHost);
    EXPECT_EQ(locations[12].url.path, "/H/Logs/DiagnosticReports");
    EXPECT_EQ(locations[14], (AppAnalyzer::SearchLocation{
                                 FileURL::directory("/H/Application Support/com.apple.sharedfilelist"),
                                 K::applicationSupport, false, 2, M::recentDocuments}));
    EXPECT_EQ(locations[17], (AppAnalyzer::SearchLocation{FileURL::directory("/H/Frameworks"), K::framework, false, 1,
                                                          M::plugin}));
    EXPECT_EQ(locations[18].url.path, "/H/Internet Plug-Ins");
    EXPECT_EQ(locations[43].url.path, "/H/iTunes/iTunes Plug-ins");
    EXPECT_EQ(locations[44].url.path, "/H/QuickTime");
    // The system rows begin here. Application Support is searched one level deep in this tree,
    // against two levels in the user's.
    EXPECT_EQ(locations[45], (AppAnalyzer::SearchLocation{FileURL::directory("/S/Application Support"),
                                                          K::applicationSupport, true, 1, M::identifier}));
    EXPECT_EQ(locations[55], (AppAnalyzer::SearchLocation{FileURL::directory("/S/SystemExtensions"),
                                                          K::systemExtension, true, 2, M::systemExtension}));
    EXPECT_EQ(locations[56], (AppAnalyzer::SearchLocation{FileURL::directory("/S/Internet Plug-Ins"), K::plugin, true,
                                                          1, M::plugin}));
    EXPECT_EQ(locations[82].url.path, "/S/QuickTime");
    // Rows 45 to 82 are the 38 system rows; together with the 45 user rows before them they make
    // 83.
    EXPECT_EQ(std::count_if(locations.begin(), locations.end(), [](const auto& l) { return l.isProtected; }), 38);
}

TEST_F(AppAnalyzerTest, PluginsAndSystemExtensionsAreFoundInTheirFolders) {
    home.app("Library/Audio/Plug-Ins/Components/Sample.component").identifier("com.example.App.AU").build();
    home.app("Library/Audio/Plug-Ins/Components/Other.component").identifier("org.other.AU").build();
    // The extension sits inside a subfolder of SystemExtensions, so the row needs its depth of 2
    // to reach it.
    system.app("SystemExtensions/0F3E1D2C/com.example.App.Filter.systemextension").identifier("com.example.App").build();
    const auto snapshot = analyze();
    ASSERT_EQ(snapshot.findings.size(), 2u);
    EXPECT_EQ(snapshot.findings[0].kind, FindingKind::systemExtension);
    EXPECT_EQ(snapshot.findings[0].score, 80);
    // 80 points in a protected location give this tier, and the evidence ends with guidance on
    // removal.
    EXPECT_EQ(snapshot.findings[0].confidence, FindingConfidence::probablyLeftover);
    EXPECT_TRUE(snapshot.findings[0].isProtectedLocation);
    EXPECT_EQ(snapshot.findings[0].evidence.back().kind, EvidenceKind::removalGuidance);
    EXPECT_EQ(snapshot.findings[1].kind, FindingKind::plugin);
    // The count of two above already shows that Other.component, with a foreign identifier in the
    // same folder, was not matched.
    EXPECT_EQ(snapshot.findings[1].score, 58);
    EXPECT_EQ(snapshot.findings[1].confidence, FindingConfidence::probablyLeftover);
}

TEST_F(AppAnalyzerTest, RunningMeansTheSameBundleOrWithoutABundleTheSameIdentifier) {
    struct Case {
        RunningApplication running;
        bool expected;
    };
    // A known bundle path decides alone: the first case matches despite a foreign identifier,
    // since Contents/.. leads back to the bundle, and the second fails despite the right one.
    // Without a bundle the identifier decides, and letter case counts.
    const std::vector<Case> cases = {
        {{1, FileURL::directory(appURL.path + "/Contents/.."), "org.other"}, true},
        {{2, FileURL::directory("/Applications/Other.app"), "com.example.App"}, false},
        {{3, std::nullopt, "com.example.App"}, true},
        {{4, std::nullopt, "com.example.app"}, false},
        {{5, std::nullopt, std::nullopt}, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.running.processIdentifier);
        analyzer.runningApplications = [&] { return std::vector<RunningApplication>{test.running}; };
        EXPECT_EQ(analyzer.isRunning(identity, appURL), test.expected);
    }
    // Neither the process nor the identity has an identifier. Two absent values must not count as
    // equal, or any anonymous process would block removal.
    analyzer.runningApplications = [] {
        return std::vector<RunningApplication>{{3, std::nullopt, std::nullopt}};
    };
    EXPECT_FALSE(analyzer.isRunning(AppIdentity{"Nameless", {}, {}, {}, {}, {}, {}}, appURL));
}

TEST_F(AppAnalyzerTest, AnApplicationOpenedThroughALinkedFolderIsRunning) {
    buildApp();
    const std::string linked = folder.path() + "/Linked Applications";
    ASSERT_EQ(::symlink(home.path("Applications").c_str(), linked.c_str()), 0);
    const FileURL throughLink = FileURL::directory(linked + "/Sample.app");
    // The link is tried from both sides: first the selected app is reached through it, then the
    // running process is, so both paths have to be resolved before comparing.
    analyzer.runningApplications = [&] { return std::vector<RunningApplication>{{1, appURL, std::nullopt}}; };
    EXPECT_TRUE(analyzer.isRunning(identity, throughLink));
    analyzer.runningApplications = [&] { return std::vector<RunningApplication>{{1, throughLink, std::nullopt}}; };
    EXPECT_TRUE(analyzer.isRunning(identity, appURL));
    analyzer.runningApplications = [&] {
        // The running path is the folder that contains the app, not the app itself, so a shared
        // parent is no match.
        return std::vector<RunningApplication>{{1, FileURL::directory(linked), std::nullopt}};
    };
    EXPECT_FALSE(analyzer.isRunning(identity, throughLink));
    // Another bundle's many processes rule out only that bundle.
    const FileURL other = FileURL::directory(home.path("Applications/Other.app"));
    fixture::makeFolder(other.path);
    analyzer.runningApplications = [&] {
        // The matching process comes last, after two that share another bundle. A search that gave
        // up on the repeated mismatch would miss it.
        return std::vector<RunningApplication>{{1, other, std::nullopt}, {2, other, std::nullopt}, {3, appURL, std::nullopt}};
    };
    EXPECT_TRUE(analyzer.isRunning(identity, throughLink));
}

TEST(AppAnalyzerVendorTest, VendorPrefixesAreTheFirstTwoLabels) {
    // The result is lowercased and cut to two labels, so com.Example.App.helper gives com.example.
    EXPECT_EQ(AppAnalyzer::vendorPrefixes("com.Example.App.helper", std::nullopt), (std::set<std::string>{"com.example"}));
    // Empty labels are skipped before counting: com..example.app still gives com.example. The
    // second argument contributes a prefix of its own.
    EXPECT_EQ(AppAnalyzer::vendorPrefixes("com..example.app", "ORG.x.y"),
              (std::set<std::string>{"com.example", "org.x"}));
    // Fewer than two labels that are not empty give no prefix at all, and stray dots do not change
    // that.
    EXPECT_TRUE(AppAnalyzer::vendorPrefixes("Single", "").empty());
    EXPECT_TRUE(AppAnalyzer::vendorPrefixes(".single.", std::nullopt).empty());
    EXPECT_TRUE(AppAnalyzer::peerSharesVendor("com.example.Other", {"com.example"}));
    EXPECT_TRUE(AppAnalyzer::peerSharesVendor("COM.EXAMPLE", {"com.example"}));
    // Labels are compared whole: com.examples merely begins with the text com.example and belongs
    // to a different vendor.
    EXPECT_FALSE(AppAnalyzer::peerSharesVendor("com.examples.x", {"com.example"}));
    EXPECT_FALSE(AppAnalyzer::peerSharesVendor("com.example.Other", {}));
}

// Uses the analyze call that takes installed-app records and works out identity and peers itself.
// Receipts come from a canned command answer, while signatures are read from generated executables
// by the real inspector.
class ShortFormTest : public AppAnalyzerTest {
protected:
    ShortFormTest() {
        runner->answer({"/usr/sbin/pkgutil", "--pkgs"}, "com.example.App\ncom.apple.pkg.Core\ncom.example.App.extras\n");
        // Wraps the real inspector to log which bundles are inspected and in what order; the
        // results themselves stay genuine.
        analyzer.inspect = [this](const FileURL& url) {
            inspected.push_back(url.path);
            return SignatureInspector().inspect(url);
        };
    }

    // Writes a bundle whose executable carries a signature with the given team and groups, then
    // returns the matching record. The signing identifier equals the bundle identifier, and the
    // name is the last path component without its extension, so Applications/Sample Pro.app
    // becomes Sample Pro.
    InstalledApplication signedApp(const std::string& relative, const std::string& bundleIdentifier,
                                   const std::string& teamIdentifier, const std::vector<std::string>& groups,
                                   bool isSystem = false) {
        const std::string executable = MachOWriter::thin(
            {true, ByteOrder::little,
             MachOWriter::Signature{bundleIdentifier, teamIdentifier, MachOWriter::entitlements(groups)}});
        const std::string path =
            home.app(relative).identifier(bundleIdentifier).executable("Main", executable).build();
        return {FileURL::directory(path), paths::deletingPathExtension(paths::lastPathComponent(relative)),
                bundleIdentifier, "1.0", isSystem};
    }

    std::vector<std::string> inspected;
    // The record-based analyze call is given no home folder, so HOME has to point at the
    // fixture's. The base class is constructed first, which makes home usable in this initializer.
    ScopedEnvironment homeVariable{"HOME", home.home()};
};

TEST_F(ShortFormTest, TheSameBundleReachedTwiceIsNotItsOwnTwin) {
    const InstalledApplication sample = signedApp("Applications/Sample.app", "com.example.App", "ABCDE12345", {});
    ASSERT_EQ(::symlink(home.path("Applications").c_str(), home.path("Linked").c_str()), 0);
    // The copies differ from the original in their URL alone: one goes through a linked folder,
    // the other has a doubled slash. Taken for a separate app, either would match the cache folder
    // as well and hold it at review.
    InstalledApplication throughLink = sample;
    throughLink.url = FileURL::directory(home.path("Linked/Sample.app"));
    InstalledApplication doubleSlash = sample;
    doubleSlash.url = FileURL::directory(home.path("Applications") + "//Sample.app");
    home.folder("Library/Caches/com.example.App");

    const auto result = analyzer.analyze(sample, {sample, throughLink, doubleSlash});
    const FileFinding* own = findingAt(result, homePath("Library/Caches/com.example.App"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->confidence, FindingConfidence::safeToRemove);
}

TEST_F(ShortFormTest, BuildsTheIdentityAndHoldsAnItemThatAVendorPeerSharesAtReview) {
    InstalledApplication sample =
        signedApp("Applications/Sample.app", "com.example.App", "ABCDE12345", {"ABCDE12345.com.example.group"});
    // The login item and the launch agent exist only inside the bundle, so their identifiers can
    // reach the identity only by inspecting its contents.
    home.app("Applications/Sample.app/Contents/Library/LoginItems/Login.app").identifier("com.example.App.login").build();
    launchPlist(home, "Applications/Sample.app/Contents/Library/LaunchAgents/agent.plist", "com.example.App.agent");
    const InstalledApplication pro =
        signedApp("Applications/Sample Pro.app", "com.example.App.Pro", "ABCDE12345", {"ABCDE12345.com.example.pro"});
    const InstalledApplication stranger = signedApp("Applications/Stranger.app", "org.stranger.App", "ZZZZZ99999", {});
    // Shares vendor and team with the target but is marked as a system app, which keeps it from
    // being inspected.
    const InstalledApplication systemTool =
        signedApp("Applications/Tool.app", "com.example.Tool", "ABCDE12345", {}, true);
    // Named in the family of both Sample and Sample Pro: neither owns it more than the other.
    home.folder("Library/Caches/com.example.App.Pro-cache");
    home.folder("Library/Caches/com.example.App");

    // The stranger is listed first, so the recorded inspection order shows that the target goes
    // first regardless of its place in the list.
    const auto result = analyzer.analyze(sample, {stranger, sample, pro, systemTool});

    EXPECT_EQ(result.identity.signingIdentifier, "com.example.App");
    EXPECT_EQ(result.identity.teamIdentifier, "ABCDE12345");
    EXPECT_EQ(result.identity.applicationGroups, (std::vector<std::string>{"ABCDE12345.com.example.group"}));
    // The canned package list also names com.apple.pkg.Core, which must be filtered out; the other
    // two begin with the app's identifier.
    EXPECT_EQ(result.identity.packageReceipts,
              (std::vector<std::string>{"com.example.App", "com.example.App.extras"}));
    EXPECT_EQ(result.identity.backgroundServiceIdentifiers,
              (std::vector<std::string>{"com.example.App.agent", "com.example.App.login"}));
    // The target, then only the peer of the same vendor; never the stranger or the system application.
    EXPECT_EQ(inspected, (std::vector<std::string>{sample.url.path, pro.url.path}));

    const FileFinding* shared = findingAt(result, homePath("Library/Caches/com.example.App.Pro-cache"));
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->confidence, FindingConfidence::review);
    EXPECT_EQ(shared->evidence.back().kind, EvidenceKind::sharedOwnership);
    const FileFinding* own = findingAt(result, homePath("Library/Caches/com.example.App"));
    ASSERT_TRUE(own);
    // A vendor peer alone does not hold an item back: this folder bears the target's exact
    // identifier, so it keeps the top tier even with Sample Pro installed.
    EXPECT_EQ(own->confidence, FindingConfidence::safeToRemove);
    const FileFinding* application = findingAt(result, sample.url.path);
    ASSERT_TRUE(application);
    EXPECT_THAT(texts(application->evidence),
                Contains(EvidenceText{EvidenceKind::packageReceipt, "Installer receipt found: com.example.App.extras.", 0}));
    EXPECT_THAT(texts(application->evidence),
                Contains(EvidenceText{EvidenceKind::embeddedComponent,
                                      "The app bundle declares 1 user launch agent: com.example.App.agent.", 0}));
}

TEST_F(ShortFormTest, PeersGetBasicIdentitiesWhenTheTargetHasNoVendorPrefix) {
    const InstalledApplication pro = signedApp("Applications/Pro.app", "com.example.App.Pro", "ABCDE12345", {"g"});
    // The identifier tool has a single label and so gives no vendor prefix to select peers by.
    const AppIdentity singleLabel{"Tool", "tool", std::nullopt, {}, {}, {}, {}};
    EXPECT_EQ(analyzer.signatureEnrichedPeers(singleLabel, {pro}), (std::vector<AppIdentity>{pro.basicIdentity()}));
    // Has to be checked before the next call, which does inspect the peer. With no prefix, no
    // signature may be read.
    EXPECT_TRUE(inspected.empty());

    const auto enriched = analyzer.signatureEnrichedPeers(identity, {pro});
    // Now the prefix com.example matches, and the peer gains signing identifier, team and groups
    // from its signature while the remaining fields stay empty.
    EXPECT_EQ(enriched, (std::vector<AppIdentity>{{"Pro", "com.example.App.Pro", "com.example.App.Pro", "ABCDE12345",
                                                   {}, std::nullopt, std::vector<std::string>{"g"}}}));
}

}  // namespace
}  // namespace corvanta
