/*
 * Tests how registered background items whose owner is gone become findings for review. A record
 * is first screened by scope, type and identifiers, then judged by whether its recorded target is
 * still present, and an orphan is filed in the map under a key made from its label. Presence is
 * answered by a callback that reads a set of paths, so the tests can mount volumes and install
 * apps without touching the disk. The second fixture covers the check for one label: it takes
 * installed applications instead of identifiers, looks inside their bundles and returns the record
 * itself. HOME points at a temporary folder throughout, because settings files and the Trash are
 * looked up under it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "kit/orphans/OrphanScanner.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Counts as missing unless a test adds it to the set of existing paths, so a record is an orphan
// by default.
constexpr const char* makerExecutable = "/Applications/Maker.app/Contents/MacOS/agent";

// Builds a record that passes every screen: current user, launch agent (type 8), enabled
// (disposition 3). A test then changes the one thing it is about.
BackgroundItemRecord record(std::string label, std::optional<std::string> executable = makerExecutable,
                            std::int64_t type = 8, std::int64_t disposition = 3) {
    BackgroundItemRecord item;
    item.scopeUUID = "5A0C6E2B-1F3D-4C8A-9B7E-2D4F6A8C0E1B";
    item.scopeKind = BackgroundItemScopeKind::currentUser;
    // Has to come before the label is moved from, or the identifier would be built from an emptied
    // string.
    item.identifier = std::to_string(type) + "." + label;
    item.label = std::move(label);
    item.executablePath = std::move(executable);
    item.type = type;
    item.disposition = disposition;
    return item;
}

// Keeps the order of the evidence, which the tests compare along with the contents.
std::vector<EvidenceKind> kinds(const FileFinding& finding) {
    std::vector<EvidenceKind> result;
    for (const auto& evidence : finding.evidence) result.push_back(evidence.kind);
    return result;
}

std::vector<std::string> texts(const FileFinding& finding) {
    std::vector<std::string> result;
    for (const auto& evidence : finding.evidence) result.push_back(evidence.explanation);
    return result;
}

const std::string removalGuidanceText =
    "Turning this off stops it from running at login and moves its leftover settings file to the Trash "
    "(recoverable). macOS keeps a small entry only you can remove, in System Settings > General > Login Items & "
    "Extensions.";
// Used when the record is hidden from the Login Items list, so it does not send the user there to
// look for an entry.
const std::string hiddenReviewText =
    "This hidden stale record is managed by macOS, not a launch agent Corvanta can turn off.  Corvanta leaves it "
    "unchanged; macOS does not show it in the visible Login Items list.";
const std::string visibleReviewText =
    "This stale record is managed by macOS, not a launch agent Corvanta can turn off.  Corvanta leaves it "
    "unchanged.  Review the visible entry in System Settings > General > Login Items & Extensions.";

class OrphanBackgroundItemsTest : public ::testing::Test {
protected:
    // Has to be declared before the two members below, which take its path when they are
    // initialised.
    TemporaryFolder folder;
    MacHomeBuilder home{folder.path()};
    // Without this, the expected settings file and Trash paths would lie in the real home folder
    // of whoever runs the tests.
    ScopedEnvironment homeVariable{"HOME", folder.path()};
    std::set<std::string> existing;  // the paths where an owner is present
    // Reads the set when it is called, so a test may change it between two scans and the next one
    // sees the new state.
    OrphanScanner::OwnerExists ownerExists = [this](const std::string& path) { return existing.contains(path); };
    // Findings accumulate here over repeated scans; a test that scans in a loop has to clear it.
    OrphanScanner::WorkingMap map;

    // One unrelated app is passed as installed, so a finding is reached with real identifiers to
    // compare against and not just an empty set.
    void scan(const std::vector<BackgroundItemRecord>& items, const std::set<std::string>& running = {},
              const std::set<std::string>& suppressed = {}) {
        OrphanScanner::appendOrphanBackgroundItems(map, items, {"com.installed.app"}, running, suppressed,
                                                   ownerExists);
    }

    // Returns the label of an orphan and nothing for a record that is owned, exempt or out of
    // scope.
    std::optional<std::string> orphanLabel(const BackgroundItemRecord& item,
                                           const std::set<std::string>& installed = {}) {
        return OrphanScanner::backgroundItemOrphanLabel(item, installed, ownerExists);
    }

    // The user id names the per-user folder inside a volume's Trash, so it has to be the id of the
    // running process.
    std::string uidText(uid_t uid = ::getuid()) const { return std::to_string(uid); }
};

TEST_F(OrphanBackgroundItemsTest, LaunchAgentFindingNamesItsSettingsFile) {
    auto agent = record("com.maker.Agent", makerExecutable, 8, 1);
    agent.name = "Maker Agent";
    // The running set holds the label in lower case while the record has a capital A. The process
    // evidence expected below shows that case is ignored here.
    scan({agent}, {"com.maker.agent"});

    ASSERT_EQ(map.size(), 1u);
    // The key keeps the label's capitals.
    const auto& findings = map.at("background-item:com.maker.Agent");
    ASSERT_EQ(findings.size(), 1u);
    const auto& finding = findings.front();
    // A launch agent is represented by the settings file named after its label, not by the missing
    // executable, and this holds even when the file does not exist.
    EXPECT_EQ(finding.url.path, home.path("Library/Preferences/com.maker.Agent.plist"));
    EXPECT_EQ(finding.kind, FindingKind::backgroundItem);
    EXPECT_EQ(finding.confidence, FindingConfidence::review);
    EXPECT_EQ(finding.score, 55);
    EXPECT_EQ(finding.byteCount, std::nullopt);
    EXPECT_EQ(finding.modifiedAt, std::nullopt);  // the settings file does not exist
    EXPECT_TRUE(finding.isProtectedLocation);
    EXPECT_EQ(finding.displayName, "Maker Agent");
    // The process entry appears because the label is in the running set; without it there are
    // three pieces of evidence, with guidance last.
    EXPECT_EQ(kinds(finding), (std::vector{EvidenceKind::launchDefinition, EvidenceKind::noInstalledOwner,
                                           EvidenceKind::runningProcess, EvidenceKind::removalGuidance}));
    EXPECT_EQ(texts(finding),
              (std::vector<std::string>{
                  "A background item \"Maker Agent\" is registered under com.maker.Agent. It is still enabled and "
                  "would run at login.",
                  "There is no installed owner for this background item (its recorded target at "
                  "/Applications/Maker.app/Contents/MacOS/agent is missing from its installed location). Absence of "
                  "an installed owner is the leftover signal.",
                  "A background process for com.maker.Agent is currently running.",
                  removalGuidanceText,
              }));
    EXPECT_EQ(finding.evidence[0].weight, 55);
    // The first piece carries the whole score of 55; the rest explain the finding and add nothing
    // to it.
    for (std::size_t i = 1; i < finding.evidence.size(); ++i) EXPECT_EQ(finding.evidence[i].weight, 0);
    EXPECT_NE(finding.evidence[0].id, finding.evidence[1].id);
    EXPECT_FALSE(finding.id.empty());
}

TEST_F(OrphanBackgroundItemsTest, OtherRegistrationFindingNamesItsRegisteredPath) {
    // Type 2 is not a launch agent, and disposition 5 is 4 + 1: hidden and enabled. With no
    // executable recorded, the registered path becomes the target.
    auto login = record("com.gone.login", std::nullopt, 2, 5);
    login.registeredURLPath = "/Applications/Gone.app";
    scan({login});

    const auto& finding = map.at("background-item:com.gone.login").at(0);
    // There is no settings file to name for this type, so the finding points at the registered
    // path.
    EXPECT_EQ(finding.url.path, "/Applications/Gone.app");
    // The separate kind keeps records that can merely be reviewed apart from launch agents that
    // can be turned off.
    EXPECT_EQ(finding.kind, FindingKind::backgroundRegistration);
    EXPECT_EQ(finding.confidence, FindingConfidence::review);
    EXPECT_EQ(finding.score, 55);
    EXPECT_TRUE(finding.isProtectedLocation);
    EXPECT_EQ(finding.displayName, "com.gone.login");  // no name: the label
    EXPECT_EQ(kinds(finding), (std::vector{EvidenceKind::launchDefinition, EvidenceKind::noInstalledOwner,
                                           EvidenceKind::reviewGuidance}));
    EXPECT_EQ(texts(finding),
              (std::vector<std::string>{
                  "A background item \"com.gone.login\" is registered under com.gone.login. macOS still marks the "
                  "record enabled and hides it from the visible Login Items list. No installed app or component owns "
                  "it.",
                  "There is no installed owner for this background item (its recorded target at "
                  "/Applications/Gone.app is missing from its installed location). Absence of an installed owner is "
                  "the leftover signal.",
                  hiddenReviewText,
              }));
}

TEST_F(OrphanBackgroundItemsTest, StateSentenceAndGuidanceFollowTypeAndDisposition) {
    struct Case {
        std::int64_t type;
        std::int64_t disposition;
        std::string stateSentence;
        EvidenceKind guidanceKind;
        std::string guidance;
    };
    // In the disposition, 1 means enabled and 4 means hidden; 2 does not change the text. So 5 is
    // enabled and hidden, while 4 is hidden and disabled. The type picks the guidance: launch
    // agents get the removal text whatever their state, others a review text that depends on the
    // hidden bit. A disabled record is described as disabled only, yet for type 2 the hidden bit
    // still changes the guidance, as 0 and 4 show.
    const std::vector<Case> cases = {
        {8, 1, "It is still enabled and would run at login.", EvidenceKind::removalGuidance, removalGuidanceText},
        {8, 5,
         "It is still enabled (it would run at login), and macOS has hidden it from the visible Login Items list.",
         EvidenceKind::removalGuidance, removalGuidanceText},
        {8, 4, "It is currently disabled.", EvidenceKind::removalGuidance, removalGuidanceText},
        {8, 0, "It is currently disabled.", EvidenceKind::removalGuidance, removalGuidanceText},
        {2, 3, "macOS still marks the record enabled. No installed app or component owns it.",
         EvidenceKind::reviewGuidance, visibleReviewText},
        {2, 7,
         "macOS still marks the record enabled and hides it from the visible Login Items list. No installed app or "
         "component owns it.",
         EvidenceKind::reviewGuidance, hiddenReviewText},
        {2, 0, "It is currently disabled.", EvidenceKind::reviewGuidance, visibleReviewText},
        {2, 4, "It is currently disabled.", EvidenceKind::reviewGuidance, hiddenReviewText},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << "type " << item.type << ", disposition " << item.disposition);
        // All cases share one label, so without clearing, the first entry would still be the
        // finding of an earlier case.
        map.clear();
        scan({record("com.maker.agent", makerExecutable, item.type, item.disposition)});
        const auto& finding = map.at("background-item:com.maker.agent").at(0);
        // Nothing is running here, which leaves the definition, the missing owner and the
        // guidance; the indices below depend on that.
        ASSERT_EQ(finding.evidence.size(), 3u);
        EXPECT_EQ(finding.evidence[0].explanation,
                  "A background item \"com.maker.agent\" is registered under com.maker.agent. " + item.stateSentence);
        EXPECT_EQ(finding.evidence[2].kind, item.guidanceKind);
        EXPECT_EQ(finding.evidence[2].explanation, item.guidance);
    }
}

TEST_F(OrphanBackgroundItemsTest, OnlyTheCurrentUsersOwnRecordsCount) {
    // Each change spoils a single property of a record that is otherwise an orphan. In the
    // lower-case sentinel case the scope kind still says current user, so the identifier has to be
    // checked by itself and without regard to case. The label case shows the same for the system's
    // prefix.
    const std::vector<std::pair<std::string, std::function<void(BackgroundItemRecord&)>>> cases = {
        {"another user's scope", [](auto& item) { item.scopeKind = BackgroundItemScopeKind::otherUser; }},
        {"the sentinel scope", [](auto& item) { item.scopeKind = BackgroundItemScopeKind::systemSentinel; }},
        {"an unknown scope", [](auto& item) { item.scopeKind = BackgroundItemScopeKind::unknown; }},
        {"a sentinel identifier in lower case",
         [](auto& item) { item.scopeUUID = "ffffeeee-dddd-cccc-bbbb-aaaa12345678"; }},
        {"no label", [](auto& item) { item.label.reset(); }},
        {"a developer container", [](auto& item) { item.type = 32; }},
        {"the system's own label", [](auto& item) { item.label = "Com.Apple.Agent"; }},
    };
    // Confirms that the unchanged record is an orphan; without this, the empty answers below would
    // prove nothing.
    EXPECT_EQ(orphanLabel(record("com.maker.agent")), "com.maker.agent");
    for (const auto& [description, change] : cases) {
        SCOPED_TRACE(description);
        auto item = record("com.maker.agent");
        change(item);
        EXPECT_EQ(orphanLabel(item), std::nullopt);
    }
}

TEST_F(OrphanBackgroundItemsTest, OwnedOrExemptRecordsAreNotOrphans) {
    struct Case {
        std::string description;
        std::set<std::string> installedLower;
        std::function<void(BackgroundItemRecord&)> change;
    };
    // The target is missing in every case, so it is the identifiers alone that save the record.
    // Ownership runs both ways: the label may continue an installed identifier or be a parent of
    // one. Hyphenated endings are taken off in turn, so "com.maker.tool-helper-agent" leads back
    // to "com.maker.tool". Bundle and associated identifiers count as well as the label, and one
    // fitting entry among several is enough. Test fixtures and shared kits are exempt even with
    // nothing installed.
    const std::vector<Case> cases = {
        {"label continues an installed identifier", {"com.maker"}, [](auto&) {}},
        {"label is a parent of an installed identifier", {"com.maker.agent.ui"}, [](auto&) {}},
        {"label without its hyphenated suffixes is installed", {"com.maker.tool"},
         [](auto& item) { item.label = "com.maker.Tool-Helper-Agent"; }},
        {"bundle identifier is installed", {"com.vendor.app"},
         [](auto& item) { item.bundleIdentifier = "COM.Vendor.App"; }},
        {"an associated identifier is installed", {"com.vendor.app"},
         [](auto& item) { item.associatedBundleIdentifiers = {"org.other.thing", "com.vendor.app.helper"}; }},
        {"label is a test fixture", {}, [](auto& item) { item.label = "com.example.agent"; }},
        {"an associated identifier is a test fixture", {},
         [](auto& item) { item.associatedBundleIdentifiers = {"test.maker.app"}; }},
        {"bundle identifier is a shared kit", {},
         [](auto& item) { item.bundleIdentifier = "com.google.firebase.messaging"; }},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.description);
        auto changed = record("com.maker.agent");
        item.change(changed);
        EXPECT_EQ(orphanLabel(changed, item.installedLower), std::nullopt);
    }
    // Continuing with "-" is not ownership by itself.
    EXPECT_EQ(orphanLabel(record("com.maker.tool-helper"), {"com.maker.toolbox"}), "com.maker.tool-helper");
}

TEST_F(OrphanBackgroundItemsTest, RecordedTargetDecides) {
    struct Case {
        std::string description;
        std::optional<std::string> executable;
        std::optional<std::string> registered;
        std::int64_t type;
        std::set<std::string> present;
        bool orphan;
    };
    const std::string bundle = "/Applications/Maker.app";
    // An absolute executable settles the question alone, so a bundle that is still present does
    // not rescue a missing program inside it. The registered path is consulted when the executable
    // is relative, and has to be absolute itself. If neither is absolute, a launch agent is an
    // orphan but another type is not. An empty or absent target gives nothing to judge, so the
    // record is left alone.
    const std::vector<Case> cases = {
        {"missing absolute executable", makerExecutable, std::nullopt, 8, {}, true},
        {"missing absolute executable, other type", makerExecutable, std::nullopt, 2, {}, true},
        {"present executable", makerExecutable, std::nullopt, 8, {makerExecutable}, false},
        {"present executable, path not standardized", "/Applications/./Other/../Maker.app/Contents/MacOS/agent",
         std::nullopt, 8, {makerExecutable}, false},
        {"executable wins over registered path", makerExecutable, bundle, 8, {bundle}, true},
        {"relative executable, missing registered path", "Contents/MacOS/agent", bundle, 2, {}, true},
        {"relative executable, present registered path", "Contents/MacOS/agent", bundle, 8, {bundle}, false},
        {"relative executable alone, launch agent", "Contents/MacOS/agent", std::nullopt, 8, {}, true},
        {"relative executable alone, other type", "Contents/MacOS/agent", std::nullopt, 2, {}, false},
        {"relative executable and relative registered path", "Contents/MacOS/agent", "Maker.app", 8, {}, true},
        {"relative executable and relative registered path, other type", "Contents/MacOS/agent", "Maker.app", 2, {},
         false},
        {"empty executable", "", std::nullopt, 8, {}, false},
        {"no target at all", std::nullopt, std::nullopt, 8, {}, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.description);
        // Replaces the set for each case, so paths from one case cannot count as present in the
        // next.
        existing = item.present;
        auto changed = record("com.maker.agent", item.executable, item.type);
        changed.registeredURLPath = item.registered;
        EXPECT_EQ(orphanLabel(changed).has_value(), item.orphan);
    }
}

TEST_F(OrphanBackgroundItemsTest, RelativeExecutableIsTheTargetInTheText) {
    // The path is quoted as recorded: nothing is put in front of it to make it look absolute.
    scan({record("com.maker.agent", "Contents/MacOS/agent")});
    EXPECT_EQ(map.at("background-item:com.maker.agent").at(0).evidence[1].explanation,
              "There is no installed owner for this background item (its recorded target at Contents/MacOS/agent is "
              "missing from its installed location). Absence of an installed owner is the leftover signal.");
}

TEST_F(OrphanBackgroundItemsTest, UnmountedVolumeDoesNotMakeItsItemsOrphans) {
    // While the volume itself is absent, a missing program may just mean that the disk is not
    // connected, so the record must not be reported.
    const std::string executable = "/Volumes/Backup/Maker.app/Contents/MacOS/agent";
    const auto item = record("com.maker.agent", executable);
    EXPECT_EQ(orphanLabel(item), std::nullopt);

    // With the volume present and the program still missing, the absence is real and the item
    // becomes an orphan.
    existing = {"/Volumes/Backup"};
    scan({item});
    EXPECT_EQ(map.at("background-item:com.maker.agent").at(0).evidence[1].explanation,
              "There is no installed owner for this background item (its recorded target at " + executable +
                  " is missing from its installed location). Absence of an installed owner is the leftover signal.");

    // Both are present now, so the item has its owner again.
    existing = {"/Volumes/Backup", executable};
    EXPECT_EQ(orphanLabel(item), std::nullopt);
}

TEST_F(OrphanBackgroundItemsTest, TargetInTheUsersTrashIsNoLongerInstalled) {
    // Both folders belong to the current user: the one in the home folder and the one that a
    // volume keeps per user id.
    const auto inHomeTrash = home.path(".Trash/Maker.app/Contents/MacOS/agent");
    const auto inVolumeTrash = "/Volumes/Backup/.Trashes/" + uidText() + "/Maker.app/Contents/MacOS/agent";
    // The targets exist on purpose: being in the Trash has to outweigh being present. The volume
    // is listed too, as an absent one would end the check before the Trash is considered.
    existing = {inHomeTrash, inVolumeTrash, "/Volumes/Backup"};  // present, yet in the Trash
    scan({record("com.maker.home", inHomeTrash), record("com.maker.volume", inVolumeTrash)});

    // The wording differs from that for a missing target, because the file can still be found at
    // the path shown.
    EXPECT_EQ(map.at("background-item:com.maker.home").at(0).evidence[1].explanation,
              "There is no installed owner for this background item (its recorded target is in the Trash at " +
                  inHomeTrash + ", so it is no longer installed). Absence of an installed owner is the leftover "
                                "signal.");
    EXPECT_EQ(map.at("background-item:com.maker.volume").at(0).evidence[1].explanation,
              "There is no installed owner for this background item (its recorded target is in the Trash at " +
                  inVolumeTrash + ", so it is no longer installed). Absence of an installed owner is the leftover "
                                  "signal.");

    // Another user's Trash on the volume is just a location; an unmounted volume reports nothing.
    const auto otherTrash = "/Volumes/Backup/.Trashes/" + uidText(::getuid() + 1) + "/Maker.app/Contents/MacOS/agent";
    // The user id is one higher than the current one, so the folder is treated like any other and
    // the present target counts as an owner.
    existing = {otherTrash, "/Volumes/Backup"};
    EXPECT_EQ(orphanLabel(record("com.maker.agent", otherTrash)), std::nullopt);
    // The volume is gone as well now, and that takes precedence even over a path in the user's own
    // Trash.
    existing = {};
    EXPECT_EQ(orphanLabel(record("com.maker.agent", inVolumeTrash)), std::nullopt);
}

TEST_F(OrphanBackgroundItemsTest, CurrentUserTrashPaths) {
    // The path has to lie below the Trash folder; the folder itself does not count, with or
    // without a trailing slash. Paths are standardised first, so a detour through ".." still
    // counts. Whole components are compared, which keeps ".TrashOld" out. On a volume the path
    // needs "/Volumes", a name, ".Trashes" and the current user id in that order, followed by at
    // least one more component.
    const std::vector<std::pair<std::string, bool>> cases = {
        {home.path(".Trash/Maker.app"), true},
        {home.path("Documents/../.Trash/Maker.app"), true},
        {home.path(".Trash"), false},
        {home.path(".Trash/"), false},
        {home.path(".TrashOld/Maker.app"), false},
        {"/Users/someone/.Trash/Maker.app", false},
        {"/Volumes/Backup/.Trashes/" + uidText() + "/Maker.app", true},
        {"/Volumes/Backup/.Trashes/" + uidText() + "/Maker.app/Contents", true},
        {"/Volumes/Backup/.Trashes/" + uidText(), false},
        {"/Volumes/Backup/.Trashes/" + uidText(::getuid() + 1) + "/Maker.app", false},
        {"/Volumes/Backup/.Trash/" + uidText() + "/Maker.app", false},
        {"/Media/Backup/.Trashes/" + uidText() + "/Maker.app", false},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(OrphanScanner::isCurrentUserTrashPath(path), expected) << path;
    }
}

TEST_F(OrphanBackgroundItemsTest, ExternalVolumeRoots) {
    // The root is the first two components after standardising, so "/Volumes//Backup/./x" gives
    // "/Volumes/Backup". "/Volumes" alone names no volume, and a path that climbs out again
    // through ".." is not on one. The folder also has to be at the top: one of the same name
    // inside a home folder does not count.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/Volumes/Backup/Maker.app/Contents/MacOS/agent", "/Volumes/Backup"},
        {"/Volumes/Backup", "/Volumes/Backup"},
        {"/Volumes//Backup/./x", "/Volumes/Backup"},
        {"/Volumes", std::nullopt},
        {"/Volumes/../Applications/Maker.app", std::nullopt},
        {"/Users/me/Volumes/Backup", std::nullopt},
        {"/Applications/Maker.app", std::nullopt},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(OrphanScanner::externalVolumeRoot(path), expected) << path;
}

TEST_F(OrphanBackgroundItemsTest, SuppressedLabelsCompareExactly) {
    // The two labels differ in one capital, and just the one spelled like the suppressed entry is
    // dropped. This is stricter than the comparison with running processes, which ignores case.
    scan({record("com.maker.agent"), record("com.maker.Agent")}, {}, {"com.maker.agent"});
    ASSERT_EQ(map.size(), 1u);
    EXPECT_TRUE(map.contains("background-item:com.maker.Agent"));
}

TEST_F(OrphanBackgroundItemsTest, RecordsSharingALabelShareAGroupAndSubItemsAreNotExamined) {
    auto owned = record("com.present.agent", makerExecutable);
    owned.subItems = {record("com.gone.subagent")};
    existing = {makerExecutable};
    // The same label with two different programs gives two findings in one group; neither replaces
    // the other.
    auto first = record("com.gone.agent", "/Applications/Gone.app/Contents/MacOS/one");
    auto second = record("com.gone.agent", "/Applications/Gone.app/Contents/MacOS/two");
    scan({owned, first, second});

    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("background-item:com.gone.agent").size(), 2u);
}

TEST_F(OrphanBackgroundItemsTest, SettingsFileDateIsTheFindingsDate) {
    const auto modified = dateFromReferenceSeconds(700'000'000);
    // The file has to exist before the scan, as its date and disk identity are read while the
    // finding is built.
    const auto settings = home.file("Library/Preferences/com.maker.agent.plist", 12, modified);
    scan({record("com.maker.agent")});

    const auto& finding = map.at("background-item:com.maker.agent").at(0);
    EXPECT_EQ(finding.url.path, settings);
    EXPECT_EQ(finding.modifiedAt, modified);
    // The size stays unset even though the settings file exists.
    EXPECT_EQ(finding.byteCount, std::nullopt);
    EXPECT_TRUE(finding.diskIdentity.has_value());
}

// Adds installed applications to the fixture, for the question of whether one label may still be
// treated as an ownerless launch agent.
class RemovableBackgroundItemTest : public OrphanBackgroundItemsTest {
protected:
    // Starts empty; a test without an install leaves ownership to the recorded target.
    std::vector<InstalledApplication> applications;

    // Creates the bundle on disk and also lists it. The list alone would not do, because
    // identifiers embedded in the bundle are read from disk.
    void install(const std::string& relativePath, const std::string& identifier) {
        const auto path = home.app(relativePath).identifier(identifier).build();
        applications.push_back({FileURL::directory(path), paths::lastPathComponent(path), identifier});
    }

    // Uses the same presence callback as the scan, so changes to the set of existing paths affect
    // both in the same way.
    std::optional<BackgroundItemRecord> removable(const std::string& label,
                                                  const std::vector<BackgroundItemRecord>& items) {
        return OrphanScanner::removableBackgroundItemOrphan(label, items, applications, ownerExists);
    }
};

TEST_F(RemovableBackgroundItemTest, FirstOwnerlessLaunchAgentWithTheLabel) {
    auto agent = record("com.maker.agent");
    // The name is the only difference between this record and its copy, so the comparison at the
    // end can tell which one was returned.
    agent.name = "first";
    auto copy = agent;
    copy.name = "second";
    auto sentinelAgent = agent;
    // The ending differs from that of the sentinel in the earlier test, so the record has to be
    // recognised by the leading part they share.
    sentinelAgent.scopeUUID = "FFFFEEEE-DDDD-CCCC-BBBB-AAAA00000001";
    const auto registration = record("com.maker.agent", makerExecutable, 2);
    install("Applications/Other.app", "com.other.app");

    // The first two carry the right label but are passed over, one for its type and one for its
    // scope. Of the two that remain, the earlier wins.
    EXPECT_EQ(removable("com.maker.agent", {registration, sentinelAgent, agent, copy}), agent);
}

TEST_F(RemovableBackgroundItemTest, NoneUnlessStillAnOwnerlessLaunchAgent) {
    const auto agent = record("com.maker.agent");
    EXPECT_EQ(removable("com.maker.Agent", {agent}), std::nullopt);  // labels compare exactly
    EXPECT_EQ(removable("com.maker.other", {agent}), std::nullopt);
    EXPECT_EQ(removable("com.maker.agent", {}), std::nullopt);
    // A scan would report this record, but it is not a launch agent and so cannot be turned off
    // from here.
    EXPECT_EQ(removable("com.maker.agent", {record("com.maker.agent", makerExecutable, 2)}), std::nullopt);

    // The program is back, so a label that was an orphan at the time of a scan is refused now.
    existing = {makerExecutable};
    EXPECT_EQ(removable("com.maker.agent", {agent}), std::nullopt);
}

TEST_F(RemovableBackgroundItemTest, OwnedAgainByAnInstalledOrEmbeddedIdentifier) {
    const auto agent = record("com.maker.agent");
    const auto helper = record("com.maker.helper");
    install("Applications/Other.app", "com.other.app");
    // Confirms that an unrelated app does not own the agent, so the later refusal must come from
    // the app added below.
    ASSERT_TRUE(removable("com.maker.agent", {agent}).has_value());

    // Built on disk without being listed, so the helper's identifier can be found only by looking
    // inside the listed app. Its capitals do not prevent the match.
    home.app("Applications/Other.app/Contents/Library/LoginItems/Helper.app").identifier("COM.Maker.Helper").build();
    EXPECT_EQ(removable("com.maker.helper", {helper}), std::nullopt);

    // "com.maker" is a parent of the agent's label, which is enough for ownership, again without
    // regard to case.
    install("Applications/Maker.app", "COM.MAKER");
    EXPECT_EQ(removable("com.maker.agent", {agent}), std::nullopt);
}

TEST_F(RemovableBackgroundItemTest, ChecksTheDiskByDefault) {
    // Lies in the temporary folder, since this test asks the real disk and must not depend on what
    // is installed on the machine.
    const auto executable = home.path("Applications/Maker.app/Contents/MacOS/agent");
    const std::vector items{record("com.maker.agent", executable)};
    // Without a callback, presence is checked on disk, where this program does not exist yet.
    EXPECT_TRUE(OrphanScanner::removableBackgroundItemOrphan("com.maker.agent", items, applications).has_value());
    // Creating the file is the one change between the two calls, so it alone accounts for the
    // different answer.
    home.file("Applications/Maker.app/Contents/MacOS/agent");
    EXPECT_EQ(OrphanScanner::removableBackgroundItemOrphan("com.maker.agent", items, applications), std::nullopt);
}

}  // namespace
}  // namespace corvanta
