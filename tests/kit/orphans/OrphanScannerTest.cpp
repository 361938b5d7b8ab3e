/*
 * Scans temporary home folders with OrphanScanner and checks which artifacts become findings, how
 * they are grouped by suspected identifier, and what score, confidence and evidence they carry. In
 * the fixture tests, a test creates files and fills the installed, running, removed or vendors
 * members first, because scan reads them at the moment of the call. Evidence order matters
 * throughout: the identifier comes first, the lack of an installed owner second, and age, history,
 * a running process or a shared developer after that. The last two tests cover identifiers
 * gathered from application bundles and the overload that finds its own folders.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "kit/orphans/OrphanScanner.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

using namespace std::chrono_literals;

constexpr auto noInstalledOwnerText =
    "No currently installed application has this bundle identifier. Absence alone is not proof of safe removal.";

AppIdentity identity(std::string name, std::string bundleIdentifier) {
    AppIdentity result;
    result.name = std::move(name);
    result.bundleIdentifier = std::move(bundleIdentifier);
    return result;
}

// Keeps the stored order, so comparing the result checks the number and order of evidence entries
// as well as their wording.
std::vector<std::string> explanations(const FileFinding& finding) {
    std::vector<std::string> texts;
    for (const auto& evidence : finding.evidence) texts.push_back(evidence.explanation);
    return texts;
}

// Leaves the groups in the order the scan returned them, which lets the tests check sorting too.
std::vector<std::string> keys(const std::vector<OrphanGroup>& groups) {
    std::vector<std::string> result;
    for (const auto& group : groups) result.push_back(group.suspectedBundleIdentifier);
    return result;
}

// The extra hour keeps the age clear of the day boundary despite timestamp rounding: daysAgo(90)
// is 2161 hours back, just past 90 days, while daysAgo(89) is 2137 hours and stays below.
Date daysAgo(int days) { return std::chrono::system_clock::now() - std::chrono::hours(24 * days + 1); }

class OrphanScannerTest : public ::testing::Test {
protected:
    // Must be declared before home, whose initializer reads folder.path(); members are initialized
    // in declaration order.
    TemporaryFolder folder;
    MacHomeBuilder home{folder.path()};
    std::set<std::string> installed;
    std::set<std::string> running;
    std::vector<AppIdentity> removed;
    std::map<std::string, std::string> vendors;

    // The kind paired with a root becomes the kind of the findings under it. No test creates
    // Library/Missing, so each scan through this list also shows that an absent root is skipped
    // without losing the roots after it.
    std::vector<OrphanScanner::Root> roots() const {
        return {{FileURL::directory(home.path("Library/Caches")), FindingKind::cache},
                {FileURL::directory(home.path("Library/Missing")), FindingKind::other},
                {FileURL::directory(home.path("Library/Preferences")), FindingKind::preference}};
    }

    // Receipt records, the receipts folder and background items are left empty, so the groups come
    // from the roots alone.
    std::vector<OrphanGroup> scan() const {
        return OrphanScanner{}.scan(installed, roots(), running, removed, {}, vendors, std::nullopt, {}, std::nullopt,
                                    {}, {});
    }
};

TEST_F(OrphanScannerTest, PreferenceOfAnUnknownAppIsReviewedAndAgeOnlySupportsIt) {
    struct Case {
        int ageDays;
        std::int64_t score;
        std::vector<std::string> extraEvidence;
    };
    // Age counts from 90 days and adds a flat 3 points: 89 days leaves 55, 90 days gives 55 + 3 =
    // 58, and 400 days still gives 58. The confidence stays at review in all four rows.
    for (const auto& [ageDays, score, extraEvidence] : std::vector<Case>{
             {0, 55, {}},
             {89, 55, {}},
             {90, 58, {"Not modified for about 90 days; age is supporting evidence only."}},
             {400, 58, {"Not modified for about 400 days; age is supporting evidence only."}},
         }) {
        SCOPED_TRACE(ageDays);
        // A new home for each row keeps the plist's age from depending on the row before.
        TemporaryFolder caseFolder;
        MacHomeBuilder caseHome{caseFolder.path()};
        const auto plist = caseHome.file("Library/Preferences/com.maker.tool.plist", 10, daysAgo(ageDays));
        const auto groups = OrphanScanner{}.scan(
            {}, {{FileURL::directory(caseHome.path("Library/Preferences")), FindingKind::preference}}, {}, {}, {}, {},
            std::nullopt, {}, std::nullopt, {}, {});

        // Stops the row if the groups differ, because the next lines index into them.
        ASSERT_EQ(keys(groups), std::vector<std::string>{"com.maker.tool"});
        ASSERT_EQ(groups[0].findings.size(), 1u);
        const auto& finding = groups[0].findings[0];
        EXPECT_EQ(finding.url.path, plist);
        EXPECT_EQ(finding.kind, FindingKind::preference);
        EXPECT_EQ(finding.confidence, FindingConfidence::review);
        EXPECT_EQ(finding.score, score);
        std::vector<std::string> expected{"The artifact name contains reverse-DNS identifier com.maker.tool.",
                                          noInstalledOwnerText};
        expected.insert(expected.end(), extraEvidence.begin(), extraEvidence.end());
        EXPECT_EQ(explanations(finding), expected);
        EXPECT_EQ(finding.evidence[0].kind, EvidenceKind::bundleIdentifier);
        // With no age points, the total score of 55 equals this one weight, so the lack of an
        // installed owner explains the finding without raising its score.
        EXPECT_EQ(finding.evidence[0].weight, 55);
        EXPECT_EQ(finding.evidence[1].kind, EvidenceKind::noInstalledOwner);
        EXPECT_NE(finding.evidence[0].id, finding.evidence[1].id);
        // The plist is built with size 10 but counts as 4096, so the figure reflects space
        // allocated on disk rather than content length.
        EXPECT_EQ(finding.byteCount, 4096);
        EXPECT_FALSE(finding.isProtectedLocation);
        EXPECT_TRUE(finding.diskIdentity.has_value());
    }
}

TEST_F(OrphanScannerTest, GroupsByExactIdentifierWithFindingsByPathAndKeysByCodePoint) {
    // The two folders differ only in case, so this test needs a file system that tells such names
    // apart; otherwise both calls would refer to one folder.
    const auto cache = home.folder("Library/Caches/com.maker.tool");
    const auto upper = home.folder("Library/Caches/Com.Maker.Tool");
    const auto plist = home.file("Library/Preferences/com.maker.tool.plist");
    // Neither this hidden file nor notes.txt, whose name holds no identifier, may appear among the
    // keys below.
    home.file("Library/Preferences/.com.maker.hidden.plist");
    home.file("Library/Preferences/notes.txt");

    const auto groups = scan();

    // Grouping keeps case, unlike owner matching. Upper-case "C" (0x43) sorts before lower-case
    // "c" (0x63), which puts Com.Maker.Tool first.
    ASSERT_EQ(keys(groups), (std::vector<std::string>{"Com.Maker.Tool", "com.maker.tool"}));
    ASSERT_EQ(groups[1].findings.size(), 2u);
    // Findings from different roots share a group and are ordered by path, so Library/Caches comes
    // before Library/Preferences.
    EXPECT_EQ(groups[1].findings[0].url.path, cache);
    EXPECT_TRUE(groups[1].findings[0].url.isDirectory);
    EXPECT_EQ(groups[1].findings[0].kind, FindingKind::cache);
    EXPECT_EQ(groups[1].findings[1].url.path, plist);
    EXPECT_EQ(groups[0].findings[0].url.path, upper);
}

TEST_F(OrphanScannerTest, HistoryMakesALeftoverUnlessTheIdentifierIsRunning) {
    home.file("Library/Preferences/com.maker.app.agent.plist");
    home.file("Library/Preferences/com.maker.application.plist");
    // The padded identifier must be trimmed before it can match. Both records then name
    // com.maker.app, and the first one supplies the name, so the explanation says Maker App and
    // not Other Name.
    removed = {identity("Maker App", " com.maker.app\n"), identity("Other Name", "com.maker.app")};

    auto groups = scan();
    ASSERT_EQ(keys(groups), (std::vector<std::string>{"com.maker.app.agent", "com.maker.application"}));
    const auto& leftover = groups[0].findings[0];
    EXPECT_EQ(leftover.confidence, FindingConfidence::probablyLeftover);
    // History raises the confidence but not the score, which stays at the 55 of the identifier
    // alone.
    EXPECT_EQ(leftover.score, 55);
    ASSERT_EQ(leftover.evidence.size(), 3u);
    EXPECT_EQ(leftover.evidence[2].kind, EvidenceKind::relatedComponent);
    EXPECT_EQ(leftover.evidence[2].explanation,
              "Uninstall history records Maker App; this file's identifier com.maker.app.agent matches that removed "
              "app.");
    EXPECT_EQ(groups[1].findings[0].confidence, FindingConfidence::review);  // a longer name is not a component

    // Running identifiers are matched without regard to case.
    running = {"COM.MAKER.APP.AGENT"};
    // Replaces the groups that leftover refers into, so that reference must not be used after this
    // line.
    groups = scan();
    const auto& inUse = groups[0].findings[0];
    EXPECT_EQ(inUse.confidence, FindingConfidence::inUse);
    // A running process takes precedence over history: its evidence stands in the third place
    // instead of the related component, and the count stays at three.
    ASSERT_EQ(inUse.evidence.size(), 3u);
    EXPECT_EQ(inUse.evidence[2].kind, EvidenceKind::runningProcess);
    EXPECT_EQ(inUse.evidence[2].explanation, "A process with this bundle identifier is running.");
}

TEST_F(OrphanScannerTest, SameDeveloperIsNamedOnlyForAnInstalledVendor) {
    home.file("Library/Preferences/com.maker.old.plist");
    home.file("Library/Preferences/org.other.tool.plist");
    // The key has the lower-case form that vendorPrefix returns. The identifier com.maker.old
    // reduces to com.maker and finds Maker Studio, while org.other.tool reduces to org.other and
    // finds no entry.
    vendors = {{"com.maker", "Maker Studio"}};

    const auto groups = scan();

    ASSERT_EQ(keys(groups), (std::vector<std::string>{"com.maker.old", "org.other.tool"}));
    const auto& sameVendor = groups[0].findings[0];
    // A shared developer adds an explanation but leaves the finding at review, since it does not
    // show that the app was removed.
    EXPECT_EQ(sameVendor.confidence, FindingConfidence::review);
    ASSERT_EQ(sameVendor.evidence.size(), 3u);
    EXPECT_EQ(sameVendor.evidence[2].kind, EvidenceKind::sameDeveloper);
    EXPECT_EQ(sameVendor.evidence[2].explanation,
              "Shares the developer prefix com.maker with the installed app \"Maker Studio\"; it may be left over from "
              "an earlier app by the same developer. Absence of an installed owner is not proof of safe removal.");
    // Without a vendor match, just the two basic evidence entries remain.
    EXPECT_EQ(groups[1].findings[0].evidence.size(), 2u);
}

TEST_F(OrphanScannerTest, OwnedSharedTestAndSystemIdentifiersGiveNoGroup) {
    // The capital T differs from the helper file's name on purpose: ownership must hold despite
    // case.
    installed = {"com.maker.Tool"};
    home.file("Library/Preferences/com.maker.tool.helper.plist");      // child of an installed app
    home.folder("Library/Caches/com.maker");                           // parent of an installed app
    home.folder("Library/Caches/com.hackemist.SDImageCache.default");  // shared kit
    home.file("Library/Preferences/org.sparkle-project.Sparkle.plist");
    home.file("Library/Preferences/com.example.tool.plist");  // test fixture
    home.file("Library/Preferences/com.apple.Safari.plist");

    // One assertion covers all six items, so a lapse in any of the exclusions shows up as an extra
    // group.
    EXPECT_TRUE(scan().empty());
}

TEST_F(OrphanScannerTest, SpecialGroupsJoinTheScanUnderPrefixedKeysAndOwnersAreCheckedByThePredicate) {
    home.file("Library/Preferences/org.maker.tool.plist");
    const auto receipts = home.folder("receipts");
    home.file("receipts/com.gone.pkg.bom", 10);
    home.file("receipts/com.kept.pkg.bom", 10);
    const std::vector<PackageReceiptRecord> records{{"com.gone.pkg", "/Applications/Gone.app"},
                                                    {"com.kept.pkg", "/Applications/Kept.app"}};
    // Records each path the scan asks about; the lambda holds it by reference, so it has to
    // outlive the scan.
    std::vector<std::string> asked;
    const auto ownerExists = [&](const std::string& path) {
        asked.push_back(path);
        // Only Kept.app is reported as present, which drops the com.kept.pkg receipt and leaves
        // Gone.app's receipt and agent as orphans.
        return path == "/Applications/Kept.app";
    };

    BackgroundItemRecord agent;
    agent.scopeKind = BackgroundItemScopeKind::currentUser;
    agent.label = "org.gone.agent";
    agent.type = 8;
    agent.executablePath = "/Applications/Gone.app/Contents/MacOS/agent";

    const auto groups = OrphanScanner{}.scan(installed, roots(), running, removed, {}, vendors, std::nullopt, records,
                                             FileURL::directory(receipts), {agent}, {}, ownerExists);

    // The prefixes take part in sorting, so "background-item:" precedes "installer-receipt:", and
    // the plain identifier org.maker.tool follows both.
    EXPECT_EQ(keys(groups), (std::vector<std::string>{"background-item:org.gone.agent",
                                                      "installer-receipt:com.gone.pkg", "org.maker.tool"}));
    // The predicate is asked once for each receipt in record order, then for the agent's
    // executable. The plist org.maker.tool causes no question, because ordinary artifacts are
    // judged by identifier against the installed set.
    EXPECT_EQ(asked, (std::vector<std::string>{"/Applications/Gone.app", "/Applications/Kept.app",
                                               "/Applications/Gone.app/Contents/MacOS/agent"}));
}

TEST_F(OrphanScannerTest, IdentifiersEmbeddedInAnInstalledAppCountAsInstalled) {
    const auto app = home.app("Applications/Tool.app").identifier("com.maker.tool").build();
    BundleBuilder(app + "/Contents/PlugIns/Agent.appex").identifier("com.other.agent").build();
    // The returned path is kept so that the XPC service can be placed inside the framework's
    // Versions/A folder. Finding com.other.kit.fetch therefore takes a search that goes down
    // through app, framework and service.
    const auto kit = BundleBuilder(app + "/Contents/Frameworks/Kit.framework")
                         .layout(BundleBuilder::Layout::versionedFramework)
                         .identifier("com.other.kit")
                         .build();
    BundleBuilder(kit + "/Versions/A/XPCServices/Fetch.xpc").identifier("com.other.kit.fetch").build();
    // The leading dot hides this extension, and its identifier is absent from the expected set.
    BundleBuilder(app + "/Contents/PlugIns/.Hidden.appex").identifier("com.other.hidden").build();
    BundleBuilder(app + "/Contents/Library/LoginItems/Helper.app").identifier("com.maker.helper").build();
    InstalledApplication application{FileURL::directory(app), "Tool", "com.maker.tool"};

    // A helper with an unrelated identifier, such as com.other.agent, must count as installed, or
    // its files would be reported as orphans while the app containing it is still present.
    EXPECT_EQ(OrphanScanner::installedBundleIdentifiers({application}),
              (std::set<std::string>{"com.maker.helper", "com.maker.tool", "com.other.agent", "com.other.kit",
                                     "com.other.kit.fetch"}));
}

TEST(OrphanSystemScanTest, ScansTheHomeLibraryAndNamesTheVendorByFirstApplicationName) {
    TemporaryFolder folder;
    MacHomeBuilder home{folder.path()};
    // This overload takes no roots and works from the home folder, so HOME has to point at the
    // temporary folder before the scan starts.
    ScopedEnvironment homeVariable("HOME", folder.path());
    home.file("Library/Preferences/com.maker.gamma.plist");
    // Removing the savedState suffix gives the same identifier as the plist, so both land in one
    // group.
    home.folder("Library/Saved Application State/com.maker.gamma.savedState");
    // Both applications share the prefix com.maker. Beta is listed first, yet Alpha is the name
    // expected in the evidence, so the choice follows name order and not list order. The two exist
    // only as records; no bundle is built for them.
    const std::vector<InstalledApplication> applications{
        {FileURL::directory(home.path("Applications/Beta.app")), "beta Tool", "com.maker.beta"},
        {FileURL::directory(home.path("Applications/Alpha.app")), "Alpha", "com.maker.alpha"},
    };

    const auto result = OrphanScanner{}.scan(applications, {}, {});

    ASSERT_EQ(keys(result.groups), std::vector<std::string>{"com.maker.gamma"});
    const auto& findings = result.groups[0].findings;
    ASSERT_EQ(findings.size(), 2u);
    // Path order again: Library/Preferences sorts before Library/Saved Application State.
    EXPECT_EQ(findings[0].kind, FindingKind::preference);
    EXPECT_EQ(findings[1].kind, FindingKind::savedState);
    EXPECT_NE(findings[0].evidence.back().explanation.find("\"Alpha\""), std::string::npos);
    // The absence of a background item store is reported as a status of its own and does not stop
    // the file groups from being returned.
    EXPECT_EQ(result.backgroundItemStoreStatus, BackgroundItemStoreStatus{BackgroundItemStoreStatus::StoreMissing{}});
}

}  // namespace
}  // namespace corvanta
