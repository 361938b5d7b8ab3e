/*
 * Checks three scanner passes that add findings for things left by apps that are gone: diagnostic
 * reports, staged system extensions and installer receipts. Each fixture owns a temporary folder,
 * a builder that fills it, and a working map. A test writes its files first, then calls the
 * fixture's scan(), then reads the findings from the map by key: the recorded bundle identifier,
 * or the item's identifier behind a "system-extension:" or "installer-receipt:" prefix. scan()
 * adds to the map and does not empty it, so a test that has found something must clear the map
 * before it can expect nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/orphans/OrphanScanner.h"
#include "testing/MacHomeBuilder.h"
#include "testing/TemporaryFolder.h"

namespace corvanta {
namespace {

// Keeps the order of the evidence, so a comparison with the result also fixes the order in which a
// pass appends it.
std::vector<EvidenceKind> kinds(const FileFinding& finding) {
    std::vector<EvidenceKind> result;
    for (const auto& evidence : finding.evidence) result.push_back(evidence.kind);
    return result;
}

// Sets just the name and the bundle identifier, so a match in these tests can rest on nothing else
// that an uninstall record might hold.
AppIdentity removedApp(std::string name, std::string bundleIdentifier) {
    AppIdentity identity;
    identity.name = std::move(name);
    identity.bundleIdentifier = std::move(bundleIdentifier);
    return identity;
}

// Covers the pass that ties diagnostic files to apps known from uninstall history.
class OrphanDiagnosticsTest : public ::testing::Test {
protected:
    // Must be declared before home and roots, because their initialisers use its path and members
    // are initialised in declaration order.
    TemporaryFolder folder;
    MacHomeBuilder home{folder.path()};
    // No test puts anything under Library/Missing, so the scans that use both roots also show that
    // a root with nothing to list is passed over without failing.
    std::vector<OrphanScanner::Root> roots{{FileURL::directory(home.path("Library/Logs/DiagnosticReports")), FindingKind::log},
                                           {FileURL::directory(home.path("Library/Missing")), FindingKind::log}};
    OrphanScanner::WorkingMap map;

    // With the default empty sets no recorded app counts as installed or running, which is the
    // plain leftover case.
    void scan(const std::vector<AppIdentity>& identities, const std::set<std::string>& installed = {},
              const std::set<std::string>& running = {}) {
        OrphanScanner{}.appendHistoryBackedDiagnostics(map, identities, roots, installed, running);
    }
};

TEST_F(OrphanDiagnosticsTest, CrashReportOfRemovedAppJoinsItsRecordedIdentifier) {
    const auto report = home.file("Library/Logs/DiagnosticReports/Tool Pro_2026-01-01-120000_Mac.ips", 300);
    // Contains the app's name too, but starts with a dot and must be skipped; the next file is
    // visible but does not carry the name.
    home.file("Library/Logs/DiagnosticReports/.hidden Tool Pro.ips");
    home.file("Library/Logs/DiagnosticReports/Other_2026.ips");
    // The identifier has a leading space and a trailing newline on purpose: the map key keeps it
    // exactly as recorded, and is not trimmed.
    scan({removedApp("Tool Pro", " com.maker.ToolPro\n")});

    ASSERT_EQ(map.size(), 1u);
    const auto& findings = map.at(" com.maker.ToolPro\n");
    ASSERT_EQ(findings.size(), 1u);
    const auto& finding = findings.front();
    EXPECT_EQ(finding.url.path, report);
    EXPECT_EQ(finding.kind, FindingKind::log);
    EXPECT_EQ(finding.confidence, FindingConfidence::review);
    EXPECT_EQ(finding.score, 26);  // the match engine's score for a contained name
    EXPECT_EQ(kinds(finding), (std::vector{EvidenceKind::appName, EvidenceKind::noInstalledOwner}));
    EXPECT_EQ(finding.evidence[1].explanation,
              "Uninstall history records Tool Pro, and no installed application owns its recorded bundle identifier. "
              "History plus a filename match requires review.");
    EXPECT_FALSE(finding.isProtectedLocation);
    // The file was made with 300 bytes, yet the finding reports 4096, so the count is the space
    // taken on disk in whole blocks and not the length.
    EXPECT_EQ(finding.byteCount, 4096);
    EXPECT_TRUE(finding.modifiedAt.has_value());
    EXPECT_TRUE(finding.diskIdentity.has_value());
}

TEST_F(OrphanDiagnosticsTest, RunningApplicationMakesItInUse) {
    home.file("Library/Logs/DiagnosticReports/ToolPro.crash");
    // The running identifier is all lower case while the recorded one is not, so the comparison
    // must ignore case. The filename also lacks the space of the recorded name and still matches.
    scan({removedApp("Tool Pro", "com.maker.ToolPro")}, {}, {"com.maker.toolpro"});
    const auto& finding = map.at("com.maker.ToolPro").front();
    EXPECT_EQ(finding.confidence, FindingConfidence::inUse);
    ASSERT_EQ(finding.evidence.size(), 3u);
    EXPECT_EQ(finding.evidence[2].kind, EvidenceKind::runningProcess);
    // The text quotes the recorded spelling, not the lower-case one reported for the process.
    EXPECT_EQ(finding.evidence[2].explanation, "A process with recorded bundle identifier com.maker.ToolPro is running.");
}

TEST_F(OrphanDiagnosticsTest, HigherScoreThenLowerIdentifierWins) {
    home.file("Library/Logs/DiagnosticReports/Widget.crash");
    home.file("Library/Logs/DiagnosticReports/com.maker.gadget.crash");
    // com.zeta.widget comes first in the list, so the tie on Widget.crash cannot be settled by
    // input order. A file joins one identifier only, which is why com.zeta.widget gets no group at
    // all.
    scan({removedApp("Widget", "com.zeta.widget"), removedApp("Widget", "com.alpha.widget"),
          removedApp("Gadget", "com.maker.gadget")});
    EXPECT_EQ(map.at("com.alpha.widget").size(), 1u);  // equal scores: the lower identifier
    EXPECT_FALSE(map.contains("com.zeta.widget"));
    EXPECT_EQ(map.at("com.maker.gadget").size(), 1u);  // exact identifier beats nothing
}

TEST_F(OrphanDiagnosticsTest, ReinstalledDuplicatedOrWeaklyMatchedAppsAddNothingOrOnce) {
    home.file("Library/Logs/DiagnosticReports/Widget.crash");
    // An installed com.maker is enough to own com.maker.widget: an installed parent identifier
    // rules out the leftover, not just an equal one.
    scan({removedApp("Widget", "com.maker.widget")}, {"com.maker"});
    EXPECT_TRUE(map.empty());

    // Trimmed and with case ignored, both identifiers are the same, so they give one group under
    // the first record's spelling. The map is still empty from the scan above and needs no
    // clearing.
    scan({removedApp("Widget", "com.maker.widget"), removedApp("Other Name", "COM.MAKER.WIDGET ")});
    ASSERT_EQ(map.size(), 1u);
    // The comma belongs to the search text: it pins the end of the name, so the explanation must
    // come from the first record and not from "Other Name".
    EXPECT_NE(map.at("com.maker.widget").front().evidence.back().explanation.find("records Widget,"), std::string::npos);

    map.clear();
    roots = {{FileURL::directory(home.path("Library/Logs/DiagnosticReports")), FindingKind::log}};
    // "Wid" is part of the filename Widget.crash, but so short a piece does not count as a name
    // match.
    scan({removedApp("Wid", "org.other.thing")});  // a location alone makes no candidate
    EXPECT_TRUE(map.empty());
}

TEST_F(OrphanDiagnosticsTest, AlreadyFoundItemsAreSkipped) {
    const auto report = home.file("Library/Logs/DiagnosticReports/Widget.crash");
    // Seeds the map with a finding for the same file. It has an empty id and no evidence, so the
    // scan has to recognise the item itself and not the finding's id.
    map["com.maker.widget"].push_back(FileFinding({}, FileURL::file(report), FindingKind::log, FindingConfidence::review,
                                                  55, {}, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt));
    scan({removedApp("Widget", "com.maker.widget")});
    EXPECT_EQ(map.at("com.maker.widget").size(), 1u);
}

// Covers system extensions whose owning app is gone. A staged copy is looked for in a folder named
// after the record's unique ID, below the staging folder.
class OrphanSystemExtensionTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    MacHomeBuilder root{folder.path()};
    FileURL staging = FileURL::directory(folder.path() + "/SystemExtensions");
    OrphanScanner::WorkingMap map;

    // Fixes the extension's identifier and its unique ID UID-1, so the tests vary only what is
    // known of the owner. The values are given by position and must follow the field order of
    // SystemExtensionRecord.
    static SystemExtensionRecord record(std::optional<std::string> ownerPath, std::vector<std::string> owners) {
        return {"com.maker.driver", "UID-1", "activated_enabled", {}, "TEAM", std::move(ownerPath), std::move(owners)};
    }
    // The set of present paths answers the question whether an owner app exists, so the result
    // does not depend on what the test machine has in /Applications.
    void scan(const SystemExtensionRecord& extension, const std::set<std::string>& installed = {},
              const std::set<std::string>& present = {}) {
        OrphanScanner::appendOrphanSystemExtensions(map, {extension}, staging, installed,
                                                    [&](const std::string& path) { return present.contains(path); });
    }
};

// Of the four children, the hidden one is skipped although it ends in .dext, a.txt is no extension
// bundle, and Driver.DEXT comes before z.kext by name. Its upper-case ending shows that the
// extension is compared without regard to case.
TEST_F(OrphanSystemExtensionTest, StagedBundleIsTheFirstChildWithAnExtensionBundleExtension) {
    root.file("SystemExtensions/UID-1/.hidden.dext");
    root.file("SystemExtensions/UID-1/a.txt");
    root.app("SystemExtensions/UID-1/Driver.DEXT").identifier("com.maker.driver").build();
    root.app("SystemExtensions/UID-1/z.kext").build();
    const auto staged = OrphanScanner::stagedBundleURL(record(std::nullopt, {}), staging);
    ASSERT_TRUE(staged.has_value());
    EXPECT_EQ(staged->path, folder.path() + "/SystemExtensions/UID-1/Driver.DEXT");

    // Without a unique ID there is no folder to look in, and UID-2 names a folder that was not
    // created; both give no URL.
    auto withoutUnique = record(std::nullopt, {});
    withoutUnique.uniqueID.reset();
    EXPECT_FALSE(OrphanScanner::stagedBundleURL(withoutUnique, staging).has_value());
    auto unlisted = record(std::nullopt, {});
    unlisted.uniqueID = "UID-2";
    EXPECT_FALSE(OrphanScanner::stagedBundleURL(unlisted, staging).has_value());
}

TEST_F(OrphanSystemExtensionTest, GoneOwnerPathIsReportedAtTheStagedBundle) {
    // The staged bundle's own identifier differs from the record's com.maker.driver. The map key
    // follows the record, while the last scan in this test relies on the bundle's.
    const auto bundle = root.app("SystemExtensions/UID-1/Driver.dext").identifier("com.maker.driver.ext").build();
    scan(record("/Applications/Driver.app", {"com.maker.app"}));
    const auto& finding = map.at("system-extension:com.maker.driver").front();
    EXPECT_EQ(finding.url.path, bundle);
    EXPECT_EQ(finding.kind, FindingKind::systemExtension);
    EXPECT_EQ(finding.confidence, FindingConfidence::review);
    EXPECT_EQ(finding.score, 55);
    EXPECT_TRUE(finding.isProtectedLocation);
    // The size stays absent even though the bundle is on disk and its modification date is read.
    EXPECT_FALSE(finding.byteCount.has_value());
    EXPECT_TRUE(finding.modifiedAt.has_value());
    ASSERT_EQ(finding.evidence.size(), 2u);
    EXPECT_EQ(finding.evidence[0].explanation,
              "This system extension was installed by an app that is no longer on your Mac (its recorded application "
              "at /Applications/Driver.app is gone). macOS keeps a staged copy, so removing it is guided, not a Trash "
              "move.");
    EXPECT_EQ(finding.evidence[1].kind, EvidenceKind::removalGuidance);

    map.clear();
    // The recorded owner path exists again, which alone is enough to drop the finding; no owner
    // identifiers are given.
    scan(record("/Applications/Driver.app", {}), {}, {"/Applications/Driver.app"});
    EXPECT_TRUE(map.empty());
    scan(record("/Applications/Driver.app", {}), {"com.maker.driver.ext"});  // the staged bundle's own identifier
    EXPECT_TRUE(map.empty());
}

// With no owner path the pass depends on the owner identifiers. An empty list proves nothing, and
// one short entry such as maker.app spoils a list that also holds com.maker.app, so neither scan
// may report.
TEST_F(OrphanSystemExtensionTest, WithoutOwnerPathNeedsFullOwnerIdentifiers) {
    scan(record(std::nullopt, {}));
    scan(record(std::nullopt, {"com.maker.app", "maker.app"}));
    EXPECT_TRUE(map.empty());
    scan(record(std::nullopt, {"com.maker.app"}), {"com.other"});
    const auto& finding = map.at("system-extension:com.maker.driver").front();
    // Nothing was staged on disk here, so the location falls back to the unique ID folder plus the
    // extension's identifier, and there is no modification date to read.
    EXPECT_EQ(finding.url.path, folder.path() + "/SystemExtensions/UID-1/com.maker.driver");
    EXPECT_FALSE(finding.modifiedAt.has_value());
    EXPECT_EQ(finding.evidence[0].explanation,
              "No installed application owns this staged system extension. macOS keeps a staged copy, so removing it is "
              "guided, not a Trash move.");
    map.clear();
    // An installed identifier below the owner's, here com.maker.app.helper under com.maker.app,
    // also counts as the owner still being there.
    scan(record(std::nullopt, {"com.maker.app"}), {"com.maker.app.helper"});
    EXPECT_TRUE(map.empty());
}

// Covers installer receipts. scan() passes com.installed.app as the only installed identifier, and
// the present set decides which payload apps still exist.
class OrphanReceiptTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    MacHomeBuilder root{folder.path()};
    FileURL receipts = FileURL::directory(folder.path() + "/receipts");
    OrphanScanner::WorkingMap map;

    void scan(const std::vector<PackageReceiptRecord>& catalog, const std::set<std::string>& present = {}) {
        OrphanScanner::appendOrphanReceipts(map, catalog, receipts, {"com.installed.app"},
                                            [&](const std::string& path) { return present.contains(path); });
    }
};

TEST_F(OrphanReceiptTest, ReceiptOfGoneAppIsReportedAtItsBomWithBothSizes) {
    const Date older = dateFromReferenceSeconds(700'000'000);
    const Date newer = dateFromReferenceSeconds(800'000'000);
    const auto bom = root.file("receipts/com.maker.tool.pkg.bom", 5000, newer);
    root.file("receipts/com.maker.tool.pkg.plist", 100, older);
    scan({{"com.maker.tool.pkg", "/Applications/Tool.app"}});
    const auto& finding = map.at("installer-receipt:com.maker.tool.pkg").front();
    EXPECT_EQ(finding.url.path, bom);
    EXPECT_EQ(finding.kind, FindingKind::installerReceipt);
    EXPECT_EQ(finding.score, 55);
    // The sizes of both files are added after rounding up to blocks: 5000 bytes take 8192, 100
    // bytes take 4096, together 12288.
    EXPECT_EQ(finding.byteCount, 8192 + 4096);
    // The two files have different dates, and the finding carries the newer one, here that of the
    // .bom.
    EXPECT_EQ(finding.modifiedAt, newer);
    EXPECT_FALSE(finding.isProtectedLocation);
    EXPECT_EQ(kinds(finding), (std::vector{EvidenceKind::packageReceipt, EvidenceKind::noInstalledOwner,
                                           EvidenceKind::requiresAdministrator}));
    EXPECT_EQ(finding.evidence[0].weight, 55);
    EXPECT_EQ(finding.evidence[0].explanation,
              "Installer receipt com.maker.tool.pkg records a package whose installed app is no longer on your Mac. "
              "Removing it clears that leftover record (its .bom and .plist).");
    EXPECT_EQ(finding.evidence[1].explanation,
              "The app this receipt installed (/Applications/Tool.app) is gone, and no installed application owns its "
              "package identifier. Absence of an owner plus a missing payload app is the leftover signal.");
}

// The .bom is the preferred location; when it is missing the .plist takes its place and the
// receipt is still reported.
TEST_F(OrphanReceiptTest, OnlyPlistIsReportedAtThePlist) {
    const auto plist = root.file("receipts/com.maker.tool.pkg.plist", 10);
    scan({{"com.maker.tool.pkg", "/Applications/Tool.app"}});
    EXPECT_EQ(map.at("installer-receipt:com.maker.tool.pkg").front().url.path, plist);
}

TEST_F(OrphanReceiptTest, PassesOverOwnedExcludedOrStillInstalledPackages) {
    // Each identifier here has a .bom on disk, so a missing file cannot be what keeps it out.
    // com.maker.nofiles.pkg has a file but no catalog entry, and com.maker.missing.pkg below has
    // an entry but no file.
    for (const auto* id : {"com.apple.pkg.Thing", "COM.APPLE.x.y", "com.installed.app.pkg", "com.example.pkg.x",
                           "com.google.firebase.pkg", "com.maker.nofiles.pkg", "com.maker.present.pkg",
                           "com.maker.nopayload.pkg"}) {
        root.file(std::string("receipts/") + id + ".bom", 1);
    }
    // Reasons to pass over, in order: the com.apple prefix in either case, an installed owner, the
    // excluded com.example and com.google.firebase identifiers, no receipt file, a payload app
    // that still exists, and no recorded payload path.
    scan({{"com.apple.pkg.Thing", "/Applications/A.app"},
          {"COM.APPLE.x.y", "/Applications/A.app"},
          {"com.installed.app.pkg", "/Applications/A.app"},
          {"com.example.pkg.x", "/Applications/A.app"},
          {"com.google.firebase.pkg", "/Applications/A.app"},
          {"com.maker.missing.pkg", "/Applications/A.app"},
          {"com.maker.present.pkg", "/Applications/Present.app"},
          {"com.maker.nopayload.pkg", std::nullopt}},
         {"/Applications/Present.app"});
    EXPECT_TRUE(map.empty());
}

}  // namespace
}  // namespace corvanta
