/*
 * Runs the full evaluation on single items in a temporary home and system Library, and pins how
 * weighted reasons add up to a score and how score, kind of item, protection, a running
 * application and other installed applications then decide the confidence. Further tests call
 * single steps directly: reading a container's recorded owner, the arbitration between
 * applications, and the evidence from launch jobs. Most items are created on disk first, since
 * dates, container records and launch definitions are read from there. Identity changes must
 * precede the evaluation.
 */
#include <gtest/gtest.h>

#include "platform/plist/PropertyList.h"
#include "tests/kit/analysis/AnalyzerFixture.h"

namespace corvanta {
namespace {

using test::daysAgo;
using test::EvidenceText;
using test::texts;
using Dictionary = PlistValue::Dictionary;
using Array = PlistValue::Array;

// The main weight in these tests: with the 12 for a cache location it gives the 82 seen below.
const EvidenceText exactBundle{EvidenceKind::bundleIdentifier,
                               "Named exactly for this app's bundle identifier com.example.App.", 70};
// Weight 0, so a running application changes the confidence and leaves the score alone.
const EvidenceText running{EvidenceKind::runningProcess, "The application is currently running, so removal is blocked.", 0};
// Also without weight: a contested item keeps its score but cannot rise above review.
const EvidenceText shared{EvidenceKind::sharedOwnership,
                          "Another installed app also matches this item, so it is held at Review only.", 0};
const EvidenceText systemLevel{EvidenceKind::requiresAdministrator,
                               "This is a system-level component. macOS requires an administrator to remove it, so it "
                               "is shown for review only and cannot be selected here.",
                               0};

class EvaluationTest : public test::AnalyzerFixture {
protected:
    // Writes a launch job into the home or the system Library, whichever builder is passed. The
    // program becomes the first of two arguments; an empty program leaves the arguments out, so
    // that only the label can speak.
    std::string launchPlist(MacHomeBuilder& where, const std::string& relative, const std::string& label,
                            const std::string& program) {
        Dictionary definition{{"Label", label}};
        if (!program.empty()) definition["ProgramArguments"] = Array{program, "--background"};
        return where.plist(relative, definition);
    }
};

TEST_F(EvaluationTest, ACacheNamedForTheAppIsSafeToRemoveAtEightyTwoAndInUseWhileItRuns) {
    const std::string cache = home.folder("Library/Caches/com.example.App");
    // One mebibyte inside the folder, so that a size taken from the contents would show up in the
    // check for an absent byte count.
    home.file("Library/Caches/com.example.App/Cache.db", 1 << 20);
    const auto finding = evaluate(cache, homeLocation("Caches"));
    ASSERT_TRUE(finding);
    EXPECT_EQ(texts(finding->evidence),
              (std::vector<EvidenceText>{exactBundle,
                                         {EvidenceKind::location, "This is an app-scoped cache location.", 12}}));
    EXPECT_EQ(finding->score, 82);
    EXPECT_EQ(finding->confidence, FindingConfidence::safeToRemove);
    EXPECT_EQ(finding->kind, FindingKind::cache);
    EXPECT_FALSE(finding->isProtectedLocation);
    // The finding records which object on disk was judged, so the same path can later be told
    // apart from a replacement.
    EXPECT_EQ(finding->diskIdentity, DiskIdentity::current(FileURL::directory(cache)));
    // A folder reports no size of its own (never the 4 KB of its own block).
    EXPECT_FALSE(finding->byteCount);
    EXPECT_TRUE(finding->modifiedAt);

    // The same folder with only the running flag changed: the confidence turns to inUse and the
    // explaining reason comes last.
    const auto whileRunning = evaluate(cache, homeLocation("Caches"), true);
    ASSERT_TRUE(whileRunning);
    EXPECT_EQ(whileRunning->confidence, FindingConfidence::inUse);
    EXPECT_EQ(texts(whileRunning->evidence).back(), running);
}

TEST_F(EvaluationTest, TheMinimumScoreKeepsLocationAloneOut) {
    // A cache location is worth 12 and nothing else speaks for this folder, which is too little
    // for a finding.
    EXPECT_FALSE(evaluate(home.folder("Library/Caches/org.unrelated.Thing"), homeLocation("Caches")));
    const auto named = evaluate(home.folder("Library/Caches/SampleData"), homeLocation("Caches"));
    ASSERT_TRUE(named);
    // 12 for the location and 26 for the application's name in the folder name. That passes the
    // minimum but stays at review.
    EXPECT_EQ(named->score, 38);
    EXPECT_EQ(named->confidence, FindingConfidence::review);
}

TEST_F(EvaluationTest, TiersFollowKindProtectionAndScore) {
    identity.signingIdentifier = "com.example.Sample";
    // Named for both identifiers: 70 + 60, capped.
    const auto support = evaluate(home.folder("Library/Application Support/com.example.Sample/com.example.App"),
                                  homeLocation("Application Support"));
    ASSERT_TRUE(support);
    EXPECT_EQ(support->score, 100);
    EXPECT_EQ(support->confidence, FindingConfidence::probablyLeftover);

    // Same name and score as the cache in the home, but the protected location holds it one step
    // lower.
    const auto protectedExact = evaluate(system.folder("Caches/com.example.App"), systemLocation("Caches"));
    ASSERT_TRUE(protectedExact);
    EXPECT_EQ(protectedExact->score, 82);
    EXPECT_EQ(protectedExact->confidence, FindingConfidence::probablyLeftover);
    EXPECT_TRUE(protectedExact->isProtectedLocation);

    const auto protectedWeak = evaluate(system.folder("Caches/SampleData"), systemLocation("Caches"));
    ASSERT_TRUE(protectedWeak);
    EXPECT_EQ(protectedWeak->score, 38);
    EXPECT_EQ(protectedWeak->confidence, FindingConfidence::review);

    // A family name gives 55 + 12 = 67, so even an unprotected cache in the home stays below
    // safeToRemove.
    const auto familyCache = evaluate(home.folder("Library/Caches/com.example.App.helper"), homeLocation("Caches"));
    ASSERT_TRUE(familyCache);
    EXPECT_EQ(familyCache->score, 67);
    EXPECT_EQ(familyCache->confidence, FindingConfidence::probablyLeftover);
}

TEST_F(EvaluationTest, AgeAddsThreeFromOneHundredEightyDaysAndTheScoreStaysCapped) {
    // daysAgo takes off one more hour, so the folder is past 180 full days when it is judged: 82 +
    // 3 = 85.
    const auto aged = evaluate(home.folder("Library/Caches/com.example.App", daysAgo(180)), homeLocation("Caches"));
    ASSERT_TRUE(aged);
    EXPECT_EQ(aged->score, 85);
    EXPECT_EQ(texts(aged->evidence).back(),
              (EvidenceText{EvidenceKind::modificationAge,
                            "Not modified for about 180 days; age is supporting evidence only.", 3}));
    // 179 days and 22 hours, two hours short of the limit. An age rounded up to whole days would
    // wrongly add a reason here.
    const auto young = evaluate(home.folder("Library/Caches/com.example.App.young", daysAgo(179, std::chrono::hours(22))),
                                homeLocation("Caches"));
    ASSERT_TRUE(young);
    EXPECT_EQ(young->evidence.back().kind, EvidenceKind::location);

    identity.signingIdentifier = "com.example.Sample";
    const auto capped = evaluate(
        home.folder("Library/Application Support/com.example.Sample/com.example.App", daysAgo(400)),
        homeLocation("Application Support"));
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->score, 100);
    // The age reason is still listed although the capped score has no room for its 3 points.
    EXPECT_EQ(capped->evidence.back().kind, EvidenceKind::modificationAge);
}

TEST_F(EvaluationTest, AUserLaunchAgentOfTheFamilyIsProbablyLeftoverAtEightyFive) {
    // The program lies outside the bundle, so only the names count: 55 for the file name and 30
    // for the label make 85. That is more than the 82 of an exactly named cache, yet the
    // confidence is lower.
    const std::string agent = launchPlist(home, "Library/LaunchAgents/com.example.App.agent.plist",
                                          "com.example.App.agent", "/usr/bin/true");
    const auto finding = evaluate(agent, homeLocation("LaunchAgents"));
    ASSERT_TRUE(finding);
    EXPECT_EQ(texts(finding->evidence),
              (std::vector<EvidenceText>{
                  {EvidenceKind::relatedComponent,
                   "Part of this app's identifier family - a helper or component of com.example.App.", 55},
                  {EvidenceKind::launchDefinition,
                   "The launch job label com.example.App.agent belongs to this app's identifier family.", 30}}));
    EXPECT_EQ(finding->score, 85);
    EXPECT_EQ(finding->confidence, FindingConfidence::probablyLeftover);
}

// Both daemons have family names and family labels and differ only in the program they run. In the
// protected folder those names earn nothing, so the first scores 45 for its program alone and the
// second is no finding.
TEST_F(EvaluationTest, ASystemDaemonOfTheFamilyCountsOnlyWhenItRunsAProgramInsideTheBundle) {
    const auto where = systemLocation("LaunchDaemons");
    const std::string inside = launchPlist(system, "LaunchDaemons/com.example.App.helper.plist",
                                           "com.example.App.helper", appURL.path + "/Contents/MacOS/helper");
    const auto finding = evaluate(inside, where);
    ASSERT_TRUE(finding);
    EXPECT_EQ(texts(finding->evidence),
              (std::vector<EvidenceText>{
                  {EvidenceKind::launchDefinition, "The launch job runs a program inside this app bundle.", 45},
                  systemLevel}));
    EXPECT_EQ(finding->score, 45);
    EXPECT_EQ(finding->confidence, FindingConfidence::review);
    EXPECT_TRUE(finding->requiresAdministrator());

    const std::string outside = launchPlist(system, "LaunchDaemons/com.example.App.other.plist",
                                            "com.example.App.other", "/usr/libexec/other");
    EXPECT_FALSE(evaluate(outside, where));
}

TEST_F(EvaluationTest, TwoInstalledCopiesOfOneIdentifierLeaveItsItemsOut) {
    const std::string cache = home.folder("Library/Caches/com.example.App");
    // The twin matches the folder exactly, just as the application does. Such a tie leaves the
    // item out altogether instead of holding it at review.
    const AppIdentity twin{"Sample Copy", "com.example.App", {}, {}, {}, {}, {}};
    EXPECT_FALSE(evaluate(cache, homeLocation("Caches"), false, {twin}));
}

TEST_F(EvaluationTest, ATeamOnlyGroupContainerIsHeldAtReviewEvenWithoutAnotherApp) {
    identity.teamIdentifier = "ABCDE12345";
    // No other application is passed in, yet the shared reason appears, because a team identifier
    // alone does not show which of a vendor's applications owns the folder. The explanation gives
    // the identifier in lower case.
    const auto finding =
        evaluate(home.folder("Library/Group Containers/ABCDE12345.shared"), homeLocation("Group Containers"));
    ASSERT_TRUE(finding);
    EXPECT_EQ(texts(finding->evidence),
              (std::vector<EvidenceText>{{EvidenceKind::teamIdentifier,
                                          "This group container carries developer team ID abcde12345; team IDs can be "
                                          "shared across a vendor's apps.",
                                          35},
                                         shared}));
    EXPECT_EQ(finding->score, 35);
    EXPECT_EQ(finding->confidence, FindingConfidence::review);
}

TEST_F(EvaluationTest, AGroupContainerInTheEntitlementIsExactUnlessAnotherAppDeclaresItToo) {
    identity.applicationGroups = std::vector<std::string>{"group.com.example.shared"};
    // Differs in case from the declared group and must still match. The whole score is the 70 for
    // the entitlement, as group containers add no location reason here.
    const std::string container = home.folder("Library/Group Containers/GROUP.com.example.shared");
    const auto finding = evaluate(container, homeLocation("Group Containers"));
    ASSERT_TRUE(finding);
    EXPECT_EQ(texts(finding->evidence),
              (std::vector<EvidenceText>{{EvidenceKind::applicationGroup,
                                          "The app declares this group container in its application-groups entitlement.",
                                          70}}));
    EXPECT_EQ(finding->confidence, FindingConfidence::probablyLeftover);

    // The second application declares the same group, so both have an equal exact claim and the
    // container is left out.
    AppIdentity other{"Other", "com.example.Other", {}, {}, {}, {}, std::vector<std::string>{"group.com.example.shared"}};
    EXPECT_FALSE(evaluate(container, homeLocation("Group Containers"), false, {other}));
}

TEST_F(EvaluationTest, AnotherAppOfTheSameVendorHoldsAFamilyItemAtReview) {
    const std::string cache = home.folder("Library/Caches/com.example.App-shared");
    const AppIdentity sibling{"Sibling", "com.example.App-tools", {}, {}, {}, {}, {}};
    // The sibling names the item no better than the application does: both are family.
    const AppIdentity vendor{"Vendor", "com.example", {}, {}, {}, {}, {}};
    // The vendor's com.example covers this name as a family, and so does com.example.App. An equal
    // family claim holds the item at review, where an exact claim by another application would
    // remove it.
    const auto finding = evaluate(cache, homeLocation("Caches"), false, {sibling, vendor});
    ASSERT_TRUE(finding);
    EXPECT_EQ(finding->confidence, FindingConfidence::review);
    EXPECT_EQ(texts(finding->evidence).back(), shared);
}

TEST_F(EvaluationTest, AContainerIsTiedToTheAppThroughItsRecordedOwner) {
    // The folder is named by an identifier that ties it to nobody, so the match must come from the
    // metadata file inside it.
    const std::string container = home.folder("Library/Containers/6B29FC40-CA47-1067-B31D-00DD010662DA");
    home.plist("Library/Containers/6B29FC40-CA47-1067-B31D-00DD010662DA/.com.apple.containermanagerd.metadata.plist",
               Dictionary{{"MCMMetadataIdentifier", "com.example.App.Widget"}}, PlistFormat::binary);
    const auto finding = evaluate(container, homeLocation("Containers"));
    ASSERT_TRUE(finding);
    EXPECT_EQ(texts(finding->evidence),
              (std::vector<EvidenceText>{{EvidenceKind::location, "This is an app-scoped container location.", 12},
                                         {EvidenceKind::relatedComponent,
                                          "This container's recorded owner com.example.App.Widget belongs to this app's "
                                          "identifier family - a helper or component.",
                                          55}}));
    // 12 for the container location plus 55 for the recorded owner. The location comes first in
    // the list because the owner is read after the name and location have been judged.
    EXPECT_EQ(finding->score, 67);

    // The recorded owner also speaks in the arbitration: the widget's own application owns it.
    const AppIdentity widget{"Widget", "com.example.App.Widget", {}, {}, {}, {}, {}};
    EXPECT_FALSE(evaluate(container, homeLocation("Containers"), false, {widget}));
}

TEST_F(EvaluationTest, ContainerOwnerComesFromTheFirstMetadataFileThatNamesOne) {
    const FileURL container = FileURL::directory(home.folder("Library/Containers/X"));
    EXPECT_EQ(AppAnalyzer::containerRecordedOwner(container), std::nullopt);
    home.plist("Library/Containers/X/.com.apple.containermanagerd.metadata.plist",
               Dictionary{{"MCMMetadataIdentifier", ""}, {"Identifier", "ignored.because.key.present"}});
    // The first key holds a number here, so the lookup falls back to Identifier and returns com.b.
    home.plist("Library/Containers/X/Container.plist", Dictionary{{"MCMMetadataIdentifier", 7}, {"Identifier", "com.b"}});
    EXPECT_EQ(AppAnalyzer::containerRecordedOwner(container), "com.b");
    // A file that cannot be parsed is passed over, and the search goes on to Container.plist.
    home.textFile("Library/Containers/X/.com.apple.containermanagerd.metadata.plist", "not a plist");
    EXPECT_EQ(AppAnalyzer::containerRecordedOwner(container), "com.b");
    // Once the first file names an owner, it wins over Container.plist, which still says com.b.
    home.plist("Library/Containers/X/.com.apple.containermanagerd.metadata.plist",
               Dictionary{{"MCMMetadataIdentifier", "com.a"}});
    EXPECT_EQ(AppAnalyzer::containerRecordedOwner(container), "com.a");
}

// Judges by path alone; these folders are not created. The first flag of the result says that
// another application has the better claim, the second that the claims are equal and the item is
// shared.
TEST_F(EvaluationTest, ArbitrationComparesOwnershipRanks) {
    const FileURL family = FileURL::directory("/h/Library/Caches/com.example.App.Helper");
    struct Case {
        const char* other;
        AppAnalyzer::Arbitration expected;
    };
    const std::vector<Case> cases = {
        {"com.example.App.Helper", {true, false}},  // the other names it exactly
        {"com.example", {false, true}},             // both family
        {"org.unrelated", {false, false}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.other);
        const AppIdentity other{"Other", test.other, {}, {}, {}, {}, {}};
        EXPECT_EQ(analyzer.arbitrate(family, identity, {other}, false, {}, false), test.expected);
    }
    const FileURL exact = FileURL::directory("/h/Library/Caches/com.example.App");
    const AppIdentity vendor{"Vendor", "com.example", {}, {}, {}, {}, {}};
    // The application names the folder exactly and the vendor only as a family, so the weaker
    // claim raises neither flag.
    EXPECT_EQ(analyzer.arbitrate(exact, identity, {vendor}, false, {}, false), (AppAnalyzer::Arbitration{false, false}));
    // With no other application to compare, the flag passed as true is enough to mark the item as
    // shared. This is how a group container matched by team alone ends up at review.
    EXPECT_EQ(analyzer.arbitrate(exact, identity, {}, true, {}, false), (AppAnalyzer::Arbitration{false, true}));
}

class LaunchEvidenceTest : public EvaluationTest {
protected:
    // Writes the definition under a neutral file name, so the evidence comes from its contents and
    // not from the name. Repeated calls in one test overwrite the same file. The protected flag is
    // passed in separately, so protected rules can be tried on a file in the home.
    std::vector<EvidenceText> evidenceFor(const PlistValue& definition, bool isProtected = false,
                                          const std::string& name = "job.plist") {
        const std::string path = home.plist("Library/LaunchAgents/" + name, definition);
        return texts(AppAnalyzer::launchEvidence(FileURL::file(path), identity, appURL, isProtected));
    }
};

TEST_F(LaunchEvidenceTest, LabelsAndProgramsTieAJobToTheApp) {
    const EvidenceText inside{EvidenceKind::launchDefinition, "The launch job runs a program inside this app bundle.", 45};
    // The label matches without regard to case, and the explanation keeps the spelling found in
    // the file. An exact label weighs 45, a family label 30.
    EXPECT_EQ(evidenceFor(Dictionary{{"Label", "COM.EXAMPLE.APP"}}),
              (std::vector<EvidenceText>{{EvidenceKind::launchDefinition,
                                          "The launch job label COM.EXAMPLE.APP is exactly this app's identifier.", 45}}));
    EXPECT_EQ(evidenceFor(Dictionary{{"Label", "com.example.App_sync"}}),
              (std::vector<EvidenceText>{{EvidenceKind::launchDefinition,
                                          "The launch job label com.example.App_sync belongs to this app's identifier family.",
                                          30}}));
    // In a protected folder a family label is no evidence, and adding a program inside the bundle
    // brings back only the program's 45.
    EXPECT_TRUE(evidenceFor(Dictionary{{"Label", "com.example.App_sync"}}, true).empty());
    EXPECT_EQ(evidenceFor(Dictionary{{"Label", "com.example.App_sync"}, {"Program", appURL.path + "/Contents/MacOS/s"}}, true),
              std::vector<EvidenceText>{inside});
    // The path of the bundle itself counts as inside it, without a further path component.
    EXPECT_EQ(evidenceFor(Dictionary{{"Program", appURL.path}}), std::vector<EvidenceText>{inside});
    // The first argument is only the shell, so the later arguments have to be searched as well.
    EXPECT_EQ(evidenceFor(Dictionary{{"ProgramArguments", Array{"/bin/sh", appURL.path + "/Contents/Resources/run"}}}),
              std::vector<EvidenceText>{inside});
    // A number among the arguments voids the whole list, even though its first entry lies inside
    // the bundle.
    EXPECT_TRUE(evidenceFor(Dictionary{{"ProgramArguments", Array{appURL.path + "/x", 1}}}).empty());
    // Unlike the label, the .plist extension is matched with regard to case.
    EXPECT_TRUE(evidenceFor(Dictionary{{"Label", "com.example.App"}}, false, "job.PLIST").empty());
    // The top level must be a dictionary; an array that merely contains the identifier gives
    // nothing.
    EXPECT_TRUE(evidenceFor(Array{"com.example.App"}).empty());
}

// An application whose path is the beginning of another bundle's path does not own that bundle's jobs.
TEST_F(LaunchEvidenceTest, AProgramMustLieInsideTheBundleNotInABundleWithALongerName) {
    // The bundle path is followed by a space here and by a letter in the next check. Only a slash
    // or the end of the text would make it this application's bundle.
    EXPECT_TRUE(evidenceFor(Dictionary{{"Program", appURL.path + " Pro.app/Contents/MacOS/Pro"}}).empty());
    EXPECT_TRUE(evidenceFor(Dictionary{{"Program", appURL.path + "x/Contents/MacOS/x"}}).empty());
    // The path occurs twice, first as the start of a longer bundle name and then followed by a
    // slash. The search must go on past the failed first occurrence to find the valid one.
    EXPECT_EQ(evidenceFor(Dictionary{{"Program", appURL.path + " Pro.app/x " + appURL.path + "/Contents/MacOS/y"}}).size(),
              1u);
}

TEST_F(LaunchEvidenceTest, AnUnreadableDefinitionGivesNoEvidence) {
    // The file is named exactly for the application, but this step reads only the definition, so a
    // broken file yields nothing. A missing file is treated in the same way and raises no error.
    const std::string broken = home.textFile("Library/LaunchAgents/com.example.App.plist", "<plist><dict>");
    EXPECT_TRUE(AppAnalyzer::launchEvidence(FileURL::file(broken), identity, appURL, false).empty());
    EXPECT_TRUE(AppAnalyzer::launchEvidence(FileURL::file(home.path("Library/LaunchAgents/missing.plist")), identity,
                                            appURL, false)
                    .empty());
}

}  // namespace
}  // namespace corvanta
