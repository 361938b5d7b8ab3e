/*
 * Checks values that records compute from their fields and do not store: search terms, basic
 * identity, whether a finding may be selected, the count of successes, and the snapshot an orphan
 * group builds for itself. The tests build small records or alter the shared samples, then compare
 * the computed value.
 */
#include <gtest/gtest.h>

#include "kit/records/InstalledApplication.h"
#include "kit/orphans/OrphanGroup.h"
#include "kit/records/UninstallRecord.h"
#include "tests/kit/records/SampleRecords.h"

namespace corvanta {
namespace {

TEST(RecordDerivedValuesTest, SearchTermsAreTrimmedAndKeepDuplicates) {
    const AppIdentity spaced{.name = "", .bundleIdentifier = " \t com.example.tool\n "};
    EXPECT_EQ(spaced.searchTerms(), std::vector<std::string>{"com.example.tool"});

    // The name ends in a no-break space, so trimming covers Unicode blanks and not just ASCII
    // ones. The order is bundle identifier, signing identifier, name.
    const AppIdentity twice{.name = "Tool\u00A0", .bundleIdentifier = "com.example.tool",
                            .signingIdentifier = "com.example.tool"};
    EXPECT_EQ(twice.searchTerms(), (std::vector<std::string>{"com.example.tool", "com.example.tool", "Tool"}));

    const AppIdentity blank{.name = " \u3000 ", .signingIdentifier = "\n"};
    EXPECT_TRUE(blank.searchTerms().empty());
}

TEST(RecordDerivedValuesTest, ServiceIdentifiersAreEmptyWhenAbsent) {
    AppIdentity identity{.name = "Tool"};
    EXPECT_TRUE(identity.serviceIdentifiers().empty());
    identity.backgroundServiceIdentifiers = std::vector<std::string>{"com.example.agent"};
    EXPECT_EQ(identity.serviceIdentifiers(), std::vector<std::string>{"com.example.agent"});
    // An absent list and an empty one read alike through accessors such as serviceIdentifiers(),
    // but they are different values when identities are compared.
    EXPECT_NE(AppIdentity{.name = "Tool"}, (AppIdentity{.name = "Tool", .applicationGroups = std::vector<std::string>{}}));
}

TEST(RecordDerivedValuesTest, BasicIdentityHoldsOnlyNameAndBundleIdentifier) {
    const InstalledApplication application{FileURL::directory("/Applications/Tool.app"), "Tool", "com.example.tool",
                                           "1.0", false};
    EXPECT_EQ(application.basicIdentity(), (AppIdentity{.name = "Tool", .bundleIdentifier = "com.example.tool"}));
    EXPECT_EQ(application.id(), application.url);
}

// Works on one finding in steps, each starting from the state the last one left, so the order of
// the blocks matters.
TEST(RecordDerivedValuesTest, SelectabilityFollowsTierProtectionAndAdministratorNeed) {
    FileFinding finding = testing::fullFinding("A1B2C3D4-0000-4000-8000-000000000001", "/tmp/item");
    finding.confidence = FindingConfidence::review;
    ASSERT_TRUE(finding.requiresAdministrator());
    EXPECT_TRUE(finding.isManuallySelectable());
    // The need for an administrator blocks ordinary selection but not manual selection.
    EXPECT_FALSE(finding.isSelectable());

    // The sample's last piece of evidence is what asks for an administrator; removing it is
    // enough, because the need is derived from the evidence.
    finding.evidence.pop_back();
    EXPECT_FALSE(finding.requiresAdministrator());
    EXPECT_TRUE(finding.isSelectable());

    finding.confidence = FindingConfidence::inUse;
    EXPECT_FALSE(finding.isManuallySelectable());
    finding.confidence = FindingConfidence::safeToRemove;
    // Protection outranks the tier: even a finding marked safe to remove can no longer be selected
    // in either way.
    finding.isProtectedLocation = true;
    EXPECT_FALSE(finding.isManuallySelectable());
    EXPECT_FALSE(finding.isSelectable());

    finding.evidence.clear();
    EXPECT_FALSE(finding.requiresAdministrator());
    EXPECT_EQ(finding.name(), "item");
}

TEST(RecordDerivedValuesTest, SucceededCountCountsSucceededOperations) {
    UninstallRecord record = testing::fullRecord();
    record.operations.clear();
    EXPECT_EQ(record.succeededCount(), 0);
    for (const bool succeeded : {false, true, false})
        record.operations.push_back(TrashOperation{.id = "66666666-7777-4888-9999-AAAAAAAAAAAA",
                                                   .originalURL = FileURL::file("/tmp/x"),
                                                   .succeeded = succeeded});
    EXPECT_EQ(record.succeededCount(), 1);
}

TEST(RecordDerivedValuesTest, OrphanGroupSnapshotIsNamedAfterTheLastLabel) {
    struct Case {
        std::string key;
        std::string name;
    };
    // Empty labels are passed over, so "a..b." gives "b". If no label is left, as in "...", the
    // whole key serves as the name. A prefix such as "system-extension:" goes with the earlier
    // labels, since it sits before the first dot.
    for (const Case& c : std::vector<Case>{{"org.vendor.tool", "tool"},
                                           {"...", "..."},
                                           {"a..b.", "b"},
                                           {"", ""},
                                           {"system-extension:com.vendor.driver", "driver"},
                                           {"single", "single"}}) {
        const OrphanGroup group{c.key, {}};
        const AnalysisSnapshot snapshot = group.snapshot();
        EXPECT_EQ(snapshot.identity, (AppIdentity{.name = c.name, .bundleIdentifier = c.key})) << c.key;
        // The app no longer exists, so the snapshot gets a made-up path that carries the whole key
        // and not the short name.
        EXPECT_EQ(snapshot.appURL.path, "/Applications/.Corvanta-Missing-" + c.key + ".app");
        EXPECT_FALSE(snapshot.isApplicationRunning);
        EXPECT_EQ(group.id(), c.key);
    }
}

TEST(RecordDerivedValuesTest, OrphanGroupSnapshotKeepsFindingsAndSeesRunningOnes) {
    FileFinding quiet = testing::fullFinding("A1B2C3D4-0000-4000-8000-000000000001", "/tmp/a");
    FileFinding running = testing::fullFinding("A1B2C3D4-0000-4000-8000-000000000002", "/tmp/b");
    running.confidence = FindingConfidence::inUse;
    const OrphanGroup group{"com.vendor.gone", {quiet, running}};
    const AnalysisSnapshot first = group.snapshot();
    // One finding in use is enough to mark the whole group as running.
    EXPECT_TRUE(first.isApplicationRunning);
    EXPECT_EQ(first.findings, group.findings);
    // Each call makes a snapshot with a new id, so two snapshots of the same group are not equal.
    EXPECT_NE(first.id, group.snapshot().id);
}

}  // namespace
}  // namespace corvanta
