/*
 * Adds three kinds of leftovers to a shared working map: diagnostic files of applications known
 * from uninstall history, staged system extensions, and installer receipts. Each pass first drops
 * whatever an installed application still owns, then collects evidence and appends a finding under
 * a string key; none of them changes or removes entries already in the map. The diagnostic pass
 * also reads the map and skips paths found earlier, so what runs before it decides what it
 * reports. The other two passes work from catalogs handed in by the caller and ask ownerExists
 * whether a recorded application path is still there.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "kit/orphans/OrphanEvidence.h"
#include "kit/orphans/OrphanItemAttributes.h"
#include "kit/orphans/OrphanScanner.h"
#include "kit/common/TextTrimming.h"
#include "platform/foundation/BundleReader.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// Entries are lower case because the lookup in stagedBundleURL lower-cases the path extension
// first. The set is built on the first call and shared afterwards.
const std::set<std::string>& systemExtensionBundleExtensions() {
    static const std::set<std::string> extensions = {"kext", "dext", "systemextension"};
    return extensions;
}

// The identity pointer refers into the caller's list, which must stay alive and unresized while
// these records are in use. The trimmed, lower-cased identifier serves for de-duplication, the
// running check and tie-breaking.
struct RemovedApplication {
    std::string bundleIDLower;
    const AppIdentity* identity;
};

// One removed application that matches the file being examined. The pointer refers into the list
// of removed applications, and evidence is the filtered copy of what the assessment holds.
struct DiagnosticCandidate {
    const RemovedApplication* application;
    MatchEngine::Assessment assessment;
    std::vector<MatchEvidence> evidence;
};

// Only identifiers and the application name tie a diagnostic file to one application. Evidence
// such as a known location or a shared developer team is dropped, so it cannot make a candidate
// alone.
bool isKeptDiagnosticEvidence(const MatchEvidence& evidence) {
    return evidence.kind == EvidenceKind::bundleIdentifier || evidence.kind == EvidenceKind::signingIdentifier ||
           evidence.kind == EvidenceKind::appName;
}

// Keeps identities that have a non-blank bundle identifier and no installed owner. Duplicates are
// found regardless of case and surrounding whitespace, and the first wins: " com.Acme.Tool"
// followed by "com.acme.tool" gives one entry that points at the first identity.
std::vector<RemovedApplication> removedApplications(const std::vector<AppIdentity>& identities,
                                                    const std::set<std::string>& installed) {
    std::vector<RemovedApplication> removed;
    std::set<std::string> seen;
    for (const auto& identity : identities) {
        if (!identity.bundleIdentifier) continue;
        const auto trimmed = trimmingWhitespaceAndNewlines(*identity.bundleIdentifier);
        if (trimmed.empty() || OrphanScanner::hasInstalledOwner(trimmed, installed)) continue;
        auto key = text::lowercased(trimmed);
        // The set takes its own copy of the key, so moving the key into the record afterwards
        // leaves the set intact.
        if (seen.insert(key).second) removed.push_back({std::move(key), &identity});
    }
    return removed;
}

// Paths are standardized here because the caller also standardizes each candidate path before
// looking it up; otherwise two spellings of one path would not match.
std::set<std::string> foundPaths(const OrphanScanner::WorkingMap& map) {
    std::set<std::string> paths;
    for (const auto& [key, findings] : map) {
        for (const auto& finding : findings) paths.insert(finding.url.standardized().path);
    }
    return paths;
}

}  // namespace

// Gives each new entry in the roots at most one finding, filed under the removed application that
// matches it best. With no removed applications it returns before reading a directory, and a root
// that cannot be listed is skipped without ending the pass.
void OrphanScanner::appendHistoryBackedDiagnostics(WorkingMap& map, const std::vector<AppIdentity>& identities,
                                                   const std::vector<Root>& roots,
                                                   const std::set<std::string>& installedBundleIdentifiers,
                                                   const std::set<std::string>& runningBundleIdentifiers) const {
    const auto removed = removedApplications(identities, installedBundleIdentifiers);
    if (removed.empty()) return;
    std::optional<std::set<std::string>> alreadyFound;  // only gathered once a root has entries
    for (const auto& root : roots) {
        const auto names = listDirectory(root.url.path, {.skipHiddenItems = true});
        if (!names) continue;
        for (const auto& name : names.value()) {
            const auto path = paths::appendingPathComponent(root.url.path, name);
            // This is a snapshot from before the method's first addition, so it holds only what
            // earlier passes found.
            if (!alreadyFound) alreadyFound = foundPaths(map);
            if (alreadyFound->contains(paths::standardized(path))) continue;
            const auto attributes = OrphanItemAttributes::read(path);
            const auto url = root.url.appending(name, attributes.isDirectory);

            std::vector<DiagnosticCandidate> candidates;
            for (const auto& application : removed) {
                auto assessment = matchEngine.assess(url, *application.identity, root.kind);
                std::vector<MatchEvidence> kept;
                std::copy_if(assessment.evidence.begin(), assessment.evidence.end(), std::back_inserter(kept),
                             isKeptDiagnosticEvidence);
                // An application with no identifier or name evidence is out, however high its
                // score. For the others the score still comes from the full assessment, including
                // evidence that was filtered away.
                if (!kept.empty()) candidates.push_back({&application, std::move(assessment), std::move(kept)});
            }
            if (candidates.empty()) continue;
            // The comparison treats the better candidate as the smaller one, so min_element
            // returns the highest score. Ties go to the identifier that sorts first, which makes
            // the result independent of history order: with com.b at 80, com.a at 80 and com.c at
            // 60, com.a is chosen.
            const auto best = std::min_element(
                candidates.begin(), candidates.end(), [](const DiagnosticCandidate& a, const DiagnosticCandidate& b) {
                    if (a.assessment.score != b.assessment.score) return a.assessment.score > b.assessment.score;
                    return a.application->bundleIDLower < b.application->bundleIDLower;
                });

            const auto& identity = *best->application->identity;
            // The identifier is present because removedApplications skips identities without one.
            // It keeps its recorded spelling and serves as the map key, whereas the running check
            // uses the trimmed, lower-cased form.
            const auto& recordedIdentifier = *identity.bundleIdentifier;
            const bool running = runningBundleIdentifiers.contains(best->application->bundleIDLower);
            // The iterator is const but the candidate it points to is not, so the list is moved,
            // not copied. The score used below lives in the assessment and is unaffected.
            auto evidence = std::move(best->evidence);
            evidence.push_back(orphanEvidence(
                EvidenceKind::noInstalledOwner,
                "Uninstall history records " + identity.name +
                    ", and no installed application owns its recorded bundle identifier. History plus a filename "
                    "match requires review."));
            // A running process adds a reason and also changes the confidence below from review to
            // inUse.
            if (running) {
                evidence.push_back(orphanEvidence(EvidenceKind::runningProcess, "A process with recorded bundle identifier " +
                                                                                    recordedIdentifier + " is running."));
            }
            map[recordedIdentifier].emplace_back(
                makeUuidString(), url, root.kind, running ? FindingConfidence::inUse : FindingConfidence::review,
                best->assessment.score, std::move(evidence), attributes.byteCount(), attributes.contentModificationDate,
                false, std::nullopt, attributes.diskIdentity);
        }
    }
}

// Looks in the staging folder named after the record's unique ID and returns the first visible
// entry with a system extension suffix in either case, so "Filter.SystemExtension" matches. The
// result is absent when the record has no unique ID or nothing in the folder matches.
std::optional<FileURL> OrphanScanner::stagedBundleURL(const SystemExtensionRecord& record,
                                                      const FileURL& stagingRoot) {
    if (!record.uniqueID) return std::nullopt;
    const auto folder = stagingRoot.appending(*record.uniqueID, true);
    for (const auto& name : visibleEntries(folder.path)) {
        if (systemExtensionBundleExtensions().contains(text::lowercased(paths::pathExtension(name)))) {
            return folder.appending(name, true);
        }
    }
    return std::nullopt;
}

// Reports a catalog record only if no identifier linked to it has an installed owner and its
// application is either recorded at a path that is gone or named by sufficiently specific
// identifiers. One installed owner among the identifiers is enough to drop the record.
void OrphanScanner::appendOrphanSystemExtensions(WorkingMap& map, const std::vector<SystemExtensionRecord>& catalog,
                                                 const FileURL& stagingRoot,
                                                 const std::set<std::string>& installedLower,
                                                 const OwnerExists& ownerExists) {
    for (const auto& record : catalog) {
        const auto staged = stagedBundleURL(record, stagingRoot);
        std::vector<std::string> owners;
        if (staged) {
            // The staged bundle's own identifier is an extra ownership clue. If the bundle cannot
            // be read, the identifiers from the catalog still decide.
            if (const auto bundle = BundleReader::read(staged->path)) {
                if (auto identifier = bundle->bundleIdentifier()) owners.push_back(std::move(*identifier));
            }
        }
        owners.push_back(record.extID);
        owners.insert(owners.end(), record.ownerAppIdentifiers.begin(), record.ownerAppIdentifiers.end());
        if (std::any_of(owners.begin(), owners.end(),
                        [&](const std::string& owner) { return hasInstalledOwner(owner, installedLower); })) {
            continue;
        }

        std::string explanation;
        if (record.ownerAppBundlePath) {
            // A recorded application path settles the matter: if it exists the record is dropped,
            // and if it is gone the label check in the other branch is not needed.
            if (ownerExists(*record.ownerAppBundlePath)) continue;
            explanation = "This system extension was installed by an app that is no longer on your Mac (its recorded "
                          "application at " +
                          *record.ownerAppBundlePath +
                          " is gone). macOS keeps a staged copy, so removing it is guided, not a Trash move.";
        } else {
            const auto& identifiers = record.ownerAppIdentifiers;
            // Without a path, a single identifier of fewer than three labels is too vague to rely
            // on and drops the record. The empty list needs its own test, because any_of is false
            // for it and would let the record through.
            if (identifiers.empty() ||
                std::any_of(identifiers.begin(), identifiers.end(),
                            [](const std::string& identifier) { return identifierLabels(identifier).size() < 3; })) {
                continue;
            }
            explanation = "No installed application owns this staged system extension. macOS keeps a staged copy, so "
                          "removing it is guided, not a Trash move.";
        }

        // When no staged bundle was found, a path is composed instead and may not exist. Unique ID
        // U1 with extension ID com.acme.net gives U1/com.acme.net under the staging root; without
        // a unique ID the extension ID fills both places.
        const auto location = staged ? *staged
                                     : stagingRoot.appending(record.uniqueID.value_or(record.extID), true)
                                           .appending(record.extID, true);
        std::vector<MatchEvidence> evidence{orphanEvidence(EvidenceKind::noInstalledOwner, std::move(explanation))};
        evidence.push_back(SystemExtensionCatalog::removalGuidance(record, location));
        const auto attributes = OrphanItemAttributes::read(location.path);
        // The prefix keeps these groups apart from those keyed by a plain bundle identifier.
        // Records with the same extension ID share one group.
        map["system-extension:" + record.extID].emplace_back(
            makeUuidString(), location, FindingKind::systemExtension, FindingConfidence::review, 55,
            std::move(evidence), std::nullopt, attributes.contentModificationDate, true, std::nullopt,
            attributes.diskIdentity);
    }
}

// Reports a receipt only if its recorded payload application is gone, its package identifier has
// no installed owner and at least one receipt file is on disk. Apple packages, likely test
// fixtures and known shared SDK components are left out first.
void OrphanScanner::appendOrphanReceipts(WorkingMap& map, const std::vector<PackageReceiptRecord>& catalog,
                                         const FileURL& receiptsDirectory, const std::set<std::string>& installedLower,
                                         const OwnerExists& ownerExists) {
    for (const auto& record : catalog) {
        const auto& packageID = record.packageID;
        if (text::lowercased(packageID).starts_with("com.apple.") || hasInstalledOwner(packageID, installedLower) ||
            isLikelyTestFixture(packageID) || isKnownSharedSDKComponent(packageID)) {
            continue;
        }
        // A receipt with no recorded application path is skipped, since nothing then shows that
        // its application has gone.
        if (!record.primaryPayloadAppPath || ownerExists(*record.primaryPayloadAppPath)) continue;

        std::vector<FileURL> files;
        std::int64_t byteCount = 0;
        std::optional<Date> modifiedAt;
        // The order matters: files.front() becomes the finding's location, so it is the .bom when
        // that exists and the .plist otherwise.
        for (const auto* extension : {".bom", ".plist"}) {
            const auto file = receiptsDirectory.appending(packageID + extension);
            if (!pathExists(file.path)) continue;
            files.push_back(file);
            const auto attributes = OrphanItemAttributes::read(file.path);
            // An unknown size counts as zero here, and a total of zero is stored below as absent.
            // Sizes of 4096 and 512 give 4608, while two unknown sizes give no size at all.
            byteCount += attributes.byteCount().value_or(0);
            // The finding carries the newer of the two modification dates; a file without a date
            // does not affect it.
            if (attributes.contentModificationDate &&
                (!modifiedAt || *attributes.contentModificationDate > *modifiedAt)) {
                modifiedAt = attributes.contentModificationDate;
            }
        }
        if (files.empty()) continue;

        std::vector<MatchEvidence> evidence{
            orphanEvidence(EvidenceKind::packageReceipt,
                           "Installer receipt " + packageID +
                               " records a package whose installed app is no longer on your Mac. Removing it clears "
                               "that leftover record (its .bom and .plist).",
                           55),
            orphanEvidence(EvidenceKind::noInstalledOwner,
                           "The app this receipt installed (" + *record.primaryPayloadAppPath +
                               ") is gone, and no installed application owns its package identifier. Absence of an "
                               "owner plus a missing payload app is the leftover signal."),
            orphanEvidence(EvidenceKind::requiresAdministrator,
                           "This installer receipt is system-owned, so macOS needs administrator approval to remove "
                           "it. The approved helper moves it to the Trash (recoverable) with no password."),
        };
        map["installer-receipt:" + packageID].emplace_back(
            makeUuidString(), files.front(), FindingKind::installerReceipt, FindingConfidence::review, 55,
            std::move(evidence), byteCount >= 1 ? std::optional<std::int64_t>(byteCount) : std::nullopt, modifiedAt,
            false, std::nullopt, std::nullopt);
    }
}

}  // namespace corvanta
