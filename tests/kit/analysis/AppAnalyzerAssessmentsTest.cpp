/*
 * Calls the analyzer's single assessments directly, without a full evaluation, and pins the
 * reasons, weights, score and exact flag they return, or that they return nothing. Plug-ins,
 * frameworks and system extensions are built as bundles on disk, because their identifier is read
 * from the bundle; per-host preferences and recent-document lists are judged by path alone and
 * need no file. System extensions can also be tied to the application through database records
 * passed in by the test. Changes to the fixture's identity must come before the call that uses it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/kit/analysis/AnalyzerFixture.h"

namespace corvanta {
namespace {

using test::EvidenceText;
using test::texts;
using ::testing::UnorderedElementsAre;
using IdentifierMatch = MatchEngine::IdentifierMatch;

class AssessmentsTest : public test::AnalyzerFixture {
protected:
    // Builds a bundle below the temporary home and returns its folder. Without an identifier the
    // bundle is still built, which gives the tests a bundle that cannot be tied to an owner.
    FileURL bundle(const std::string& relative, const std::optional<std::string>& bundleIdentifier,
                   BundleBuilder::Layout layout = BundleBuilder::Layout::application) {
        BundleBuilder builder = home.app(relative).layout(layout);
        if (bundleIdentifier) builder.identifier(*bundleIdentifier);
        return FileURL::directory(builder.build());
    }
};

TEST_F(AssessmentsTest, PluginsAndFrameworksAreJudgedByTheirOwnBundleIdentifier) {
    const auto family = AppAnalyzer::pluginAssessment(bundle("Library/Audio/Foo.plugin", "com.example.App.AudioUnit"),
                                                      identity, "plug-in");
    ASSERT_TRUE(family);
    EXPECT_EQ(texts(family->evidence),
              (std::vector<EvidenceText>{{EvidenceKind::pluginOwnership,
                                          "This plug-in's bundle identifier com.example.App.AudioUnit belongs to the "
                                          "app's identifier family.",
                                          58}}));
    EXPECT_EQ(family->score, 58);
    EXPECT_FALSE(family->exact);
    // The owner is the bundle's own identifier, not the application's, so later steps can weigh it
    // against other applications.
    EXPECT_EQ(family->ownerID, "com.example.App.AudioUnit");

    // Two things vary at once: the identifier differs from com.example.App only in case, and it
    // sits in a versioned framework layout. The match must still be exact, and the explanation
    // keeps the bundle's spelling.
    const auto exact = AppAnalyzer::pluginAssessment(
        bundle("Library/Frameworks/Kit.framework", "COM.example.app", BundleBuilder::Layout::versionedFramework),
        identity, "framework");
    ASSERT_TRUE(exact);
    EXPECT_EQ(texts(exact->evidence),
              (std::vector<EvidenceText>{{EvidenceKind::pluginOwnership,
                                          "This framework's bundle identifier COM.example.app exactly matches the app.",
                                          80}}));
    EXPECT_TRUE(exact->exact);
    EXPECT_EQ(exact->score, 80);
}

TEST_F(AssessmentsTest, ABundleExtendingTheBundleIdentifierIsFamilyEvenWhenItEqualsTheSigningIdentifier) {
    // The bundle now equals the signing identifier and also extends the bundle identifier. The
    // second relation decides, giving 58 and no exact flag instead of the 80 of an exact match.
    identity.signingIdentifier = "com.example.App.AudioUnit";
    const auto result = AppAnalyzer::pluginAssessment(bundle("Library/Audio/Foo.component", "com.example.App.AudioUnit"),
                                                      identity, "plug-in");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->exact);
    EXPECT_EQ(result->score, 58);
}

TEST_F(AssessmentsTest, PluginsOutsideTheExtensionsWithoutIdentifierOrOfAnotherVendorAreNothing) {
    // The identifier matches exactly, yet the file extension rules the item out.
    EXPECT_FALSE(AppAnalyzer::pluginAssessment(bundle("Library/x/Foo.txt", "com.example.App"), identity, "plug-in"));
    EXPECT_FALSE(AppAnalyzer::pluginAssessment(bundle("Library/x/Bare.plugin", std::nullopt), identity, "plug-in"));
    // The bundle's file name equals the application's name, but for plug-ins only the identifier
    // inside the bundle counts.
    EXPECT_FALSE(AppAnalyzer::pluginAssessment(bundle("Library/x/Sample.plugin", "org.other.Sample"), identity, "plug-in"));
    // A plain file with a plug-in extension has no bundle contents from which an identifier could
    // be read.
    EXPECT_FALSE(AppAnalyzer::pluginAssessment(FileURL::fromPath(home.file("Library/x/Loose.bundle")), identity, "plug-in"));
    EXPECT_FALSE(AppAnalyzer::pluginAssessment(bundle("Library/x/Foo.plugin", "com.example.App"),
                                               AppIdentity{"Sample", std::nullopt, "", {}, {}, {}, {}}, "plug-in"));
}

TEST_F(AssessmentsTest, PerHostPreferencesMatchByNameOrByNameWithoutTheHostPart) {
    struct Case {
        std::string name;
        std::optional<std::int64_t> score;
        // The expected first reason; left empty where no match is expected, because the loop moves
        // on before reading it.
        std::string identityText;
    };
    // The score is the name's weight plus 12 for the location: 70 + 12 = 82 for an exact name, 55
    // + 12 = 67 for a family name. In the first row the last part is the host, and com.example.App
    // remains without it. The second row has no host part and must match as it stands. In
    // com.example.Apple the identifier is followed by a letter instead of a separator, so it is no
    // match.
    const std::vector<Case> cases = {
        {"com.example.App.0A1B2C3D-EEEE-FFFF.plist", 82,
         "This per-host preference is named exactly for the app's identifier com.example.App."},
        {"com.example.app.plist", 82, "This per-host preference is named exactly for the app's identifier com.example.App."},
        {"com.example.App.Helper.0A1B.plist", 67, "This per-host preference belongs to the app's identifier family."},
        {"com.example.Apple.0A1B.plist", std::nullopt, ""},
        {"com.example.App.0A1B.txt", std::nullopt, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto result =
            AppAnalyzer::byHostAssessment(FileURL::file("/h/Library/Preferences/ByHost/" + test.name), identity);
        // A fatal check, because a mismatch would otherwise let the lines below read an empty
        // result or an empty expected score.
        ASSERT_EQ(result.has_value(), test.score.has_value());
        if (!result) continue;
        EXPECT_EQ(result->score, *test.score);
        EXPECT_EQ(result->exact, *test.score == 82);
        // The reasons come in a fixed order, the name first and the location second, and the
        // checks below index them by position.
        ASSERT_EQ(result->evidence.size(), 2u);
        EXPECT_EQ(result->evidence[0].explanation, test.identityText);
        EXPECT_EQ(result->evidence[0].kind,
                  *test.score == 82 ? EvidenceKind::bundleIdentifier : EvidenceKind::relatedComponent);
        EXPECT_EQ(std::get<1>(texts(result->evidence)[1]), "This is an app-scoped per-host preference.");
        EXPECT_EQ(result->evidence[1].weight, 12);
    }
}

// The extension is matched without regard to case, as .sfl3 and .SFL2 both pass. An exact match is
// explained with the application's own spelling of the identifier, a family match with the name
// taken from the file.
TEST_F(AssessmentsTest, RecentDocumentListsMatchByTheirName) {
    const auto exact = AppAnalyzer::recentDocumentsAssessment(FileURL::file("/s/com.example.app.sfl3"), identity);
    ASSERT_TRUE(exact);
    EXPECT_EQ(texts(exact->evidence),
              (std::vector<EvidenceText>{
                  {EvidenceKind::bundleIdentifier,
                   "This recent-documents list is named exactly for the app's identifier com.example.App.", 70},
                  {EvidenceKind::location, "This is an app-scoped recent-items list under com.apple.sharedfilelist.", 12}}));
    EXPECT_EQ(exact->score, 82);
    EXPECT_TRUE(exact->exact);

    const auto family = AppAnalyzer::recentDocumentsAssessment(FileURL::file("/s/com.example.App.viewer.SFL2"), identity);
    ASSERT_TRUE(family);
    EXPECT_EQ(family->evidence[0].explanation,
              "This recent-documents list belongs to the app's identifier family (com.example.App.viewer).");
    EXPECT_EQ(family->score, 67);
    EXPECT_FALSE(family->exact);

    // The name would be an exact match, but a .plist is not a recent-documents list.
    EXPECT_FALSE(AppAnalyzer::recentDocumentsAssessment(FileURL::file("/s/com.example.App.plist"), identity));
    EXPECT_FALSE(AppAnalyzer::recentDocumentsAssessment(FileURL::file("/s/org.other.sfl2"), identity));
}

TEST_F(AssessmentsTest, OwnerMatchPrefersExactOverEitherIdentifier) {
    // This identifier does not extend com.example.App, so the exact result below can come only
    // from the signing identifier, compared without regard to case.
    identity.signingIdentifier = "com.example.signer";
    EXPECT_EQ(AppAnalyzer::bestOwnerMatch("com.example.SIGNER", identity), IdentifierMatch::exact);
    // A hyphen after the identifier marks a family member, while the further letter in
    // com.example.Apple does not.
    EXPECT_EQ(AppAnalyzer::bestOwnerMatch("com.example.App-Widget", identity), IdentifierMatch::family);
    EXPECT_EQ(AppAnalyzer::bestOwnerMatch("com.example.Apple", identity), IdentifierMatch::none);
    EXPECT_EQ(AppAnalyzer::bestOwnerMatch("com.example.App", AppIdentity{"Sample", {}, {}, {}, {}, {}, {}}),
              IdentifierMatch::none);
}

class SystemExtensionAssessmentTest : public AssessmentsTest {
protected:
    // Serves both as the name of the staging folder on disk and as the identifier in the database
    // record, so that the two describe the same staged copy.
    const std::string uniqueID = "0F3E1D2C-1111-2222-3333-444455556666";

    // A record that names com.example.App as owner by default; the tests replace the owners to
    // steer the match.
    SystemExtensionRecord record(std::string extID) const {
        return {std::move(extID), uniqueID, "activated_waiting_for_user",
                {"com.apple.system_extension.network_extension"}, "ABCDE12345", std::nullopt, {"com.example.App"}};
    }
};

TEST_F(SystemExtensionAssessmentTest, AStagedExtensionWithoutReadableIdentifierMatchesThroughTheDatabase) {
    // Without an Info.plist the bundle cannot state its identifier, which leaves the database as
    // the only way to tie it to the application.
    const FileURL item = FileURL::directory(
        home.app("SystemExtensions/" + uniqueID + "/com.example.App.Filter.systemextension").withoutInfoPlist().build());
    SystemExtensionRecord byPath = record("com.example.App.Filter");
    // With no owner identifiers left, only the recorded bundle path can match. That counts as
    // exact and scores 80, but yields no identifier for the arbitration, so the owner list stays
    // empty.
    byPath.ownerAppIdentifiers = {};
    byPath.ownerAppBundlePath = appURL.path;

    const auto exact = analyzer.systemExtensionAssessment(item, identity, appURL, {byPath});
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->exact);
    EXPECT_EQ(exact->score, 80);
    ASSERT_EQ(exact->evidence.size(), 2u);
    EXPECT_EQ(std::get<1>(texts(exact->evidence)[0]),
              "The macOS system-extensions database records this extension's owner as this app.");
    EXPECT_EQ(exact->evidence[1].kind, EvidenceKind::removalGuidance);
    // Compared as texts because each reason carries a random identifier that would make two equal
    // reasons differ.
    EXPECT_EQ(texts({exact->evidence[1]}), texts({SystemExtensionCatalog::removalGuidance(byPath, item)}));
    EXPECT_TRUE(exact->arbitrationOwners.empty());

    SystemExtensionRecord byFamily = record("com.example.App.Filter");
    // An owner that merely extends the application's identifier lowers the match to 58 and is
    // passed on, so that an application of exactly that name can claim the extension.
    byFamily.ownerAppIdentifiers = {"com.example.App.Host"};
    const auto family = analyzer.systemExtensionAssessment(item, identity, appURL, {byFamily});
    ASSERT_TRUE(family);
    EXPECT_FALSE(family->exact);
    EXPECT_EQ(family->score, 58);
    EXPECT_EQ(family->evidence[0].kind, EvidenceKind::relatedComponent);
    EXPECT_THAT(family->arbitrationOwners, UnorderedElementsAre("com.example.App.Host"));
}

TEST_F(SystemExtensionAssessmentTest, AnExtensionNamedExactlyGetsNoDatabaseEvidenceButKeepsTheDatabaseOwners) {
    const FileURL item = FileURL::directory(
        home.app("SystemExtensions/" + uniqueID + "/Filter.systemextension").identifier("com.example.App").build());
    SystemExtensionRecord owners = record("com.example.App");
    // The second owner must survive into the result although the bundle already matches by its own
    // identifier; otherwise the other application would have no say in the arbitration.
    owners.ownerAppIdentifiers = {"com.example.App", "com.example.Other"};
    const auto result = analyzer.systemExtensionAssessment(item, identity, appURL, {owners});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->exact);
    // The count leaves no room for a database reason on top of the identifier match.
    ASSERT_EQ(result->evidence.size(), 2u);
    EXPECT_EQ(std::get<1>(texts(result->evidence)[0]),
              "This extension's bundle identifier com.example.App exactly matches the app.");
    EXPECT_THAT(result->arbitrationOwners, UnorderedElementsAre("com.example.App", "com.example.Other"));
}

TEST_F(SystemExtensionAssessmentTest, FamilyExtensionsKernelExtensionsAndStrangers) {
    const FileURL family = FileURL::directory(
        home.app("Extensions/Driver.kext").identifier("com.example.App.driver").build());
    // With an empty catalog the bundle's identifier has to carry the match alone. The guidance
    // that follows has weight 0, so it informs without raising the score.
    const auto result = analyzer.systemExtensionAssessment(family, identity, appURL, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(texts(result->evidence),
              (std::vector<EvidenceText>{
                  {EvidenceKind::pluginOwnership,
                   "This extension's bundle identifier com.example.App.driver belongs to the app's identifier family.", 58},
                  {EvidenceKind::removalGuidance,
                   "This is a legacy kernel extension (kext) left in place by an app or driver. Do not move it to the "
                   "Trash. Kernel extensions load only with your approval, so a leftover one is inert. To clear it, use "
                   "the owning app's or driver's uninstaller, or remove it with administrator rights. If unsure, it is "
                   "safe to leave in place.",
                   0}}));

    const FileURL stranger = FileURL::directory(home.app("Extensions/Other.kext").identifier("org.other.driver").build());
    EXPECT_FALSE(analyzer.systemExtensionAssessment(stranger, identity, appURL, {}));
    // An exact identifier does not help here, because .bundle is not an extension this assessment
    // accepts.
    const FileURL wrongExtension = FileURL::directory(home.app("Extensions/Driver.bundle").identifier("com.example.App").build());
    EXPECT_FALSE(analyzer.systemExtensionAssessment(wrongExtension, identity, appURL, {}));
}

}  // namespace
}  // namespace corvanta
