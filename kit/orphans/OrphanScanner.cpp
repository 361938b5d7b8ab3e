/*
 * Runs the orphan scan over the inputs it is given and gathers the findings in one map by group
 * key. Names in the root folders come first: each is turned into an identifier, filtered by the
 * text rules, then given evidence and a confidence. Diagnostics, system extensions, receipts and
 * background items are then appended to the same map, so a later source can add to a group that
 * already exists. Sorting comes last, when no source can add more. Installed and running
 * identifiers are lower-cased once at the start, because the comparisons rely on it.
 */
#include "kit/orphans/OrphanScanner.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "kit/records/ItemResourceValues.h"
#include "kit/orphans/OrphanEvidence.h"
#include "kit/orphans/OrphanItemAttributes.h"
#include "kit/common/TextTrimming.h"
#include "platform/foundation/DirectoryListing.h"
#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

// A finding's score is the sum of its evidence weights: 55 for the name alone, 58 when the item is
// also old. Other evidence made in this file has weight 0 and explains without scoring.
constexpr std::int64_t fileNameWeight = 55;
constexpr std::int64_t ageWeight = 3;
constexpr std::int64_t oldAgeDays = 90;

// An application from the uninstall history, with its identifier trimmed and lower-cased for
// comparison and its name kept as written for the evidence text.
struct RemovedApplication {
    std::string bundleIDLower;
    std::string name;
};

std::vector<RemovedApplication> removedApplications(const std::vector<AppIdentity>& identities) {
    std::vector<RemovedApplication> removed;
    for (const auto& identity : identities) {
        if (!identity.bundleIdentifier) continue;
        const auto trimmed = trimmingWhitespaceAndNewlines(*identity.bundleIdentifier);
        // Blank identifiers must stay out: an empty owner is a prefix of every text, so
        // removedOwner would match it to any identifier that starts with a dot.
        if (!trimmed.empty()) removed.push_back({text::lowercased(trimmed), identity.name});
    }
    return removed;
}

// The removed application a lower-cased identifier belongs to: the same identifier, or one of its components.
const RemovedApplication* removedOwner(const std::vector<RemovedApplication>& removed, const std::string& lowered) {
    // The first match in history order wins, even if a later entry is more specific. Unlike
    // hasInstalledOwner, this does not accept a parent of the removed identifier: "com.acme.tool"
    // owns "com.acme.tool.helper", not the reverse. The result points into the vector, which must
    // outlive it and stay unchanged.
    for (const auto& application : removed) {
        const auto& owner = application.bundleIDLower;
        if (lowered == owner || (lowered.starts_with(owner) && lowered.size() > owner.size() &&
                                 lowered[owner.size()] == '.')) {
            return &application;
        }
    }
    return nullptr;
}

std::string sameDeveloperText(const std::string& prefix, const std::string& applicationName) {
    return "Shares the developer prefix " + prefix + " with the installed app \"" + applicationName +
           "\"; it may be left over from an earlier app by the same developer. Absence of an installed owner is not "
           "proof of safe removal.";
}

// Takes the map by value so that the findings can be moved out; the keys are const inside a map
// and are copied.
std::vector<OrphanGroup> orderedGroups(OrphanScanner::WorkingMap map) {
    std::vector<OrphanGroup> groups;
    groups.reserve(map.size());
    // The map already orders keys by code point, as std::string compares UTF-8 bytes.
    for (auto& [key, findings] : map) {
        // A stable sort keeps findings with equal paths in the order the sources added them.
        std::stable_sort(findings.begin(), findings.end(),
                         [](const FileFinding& a, const FileFinding& b) { return a.url.path < b.url.path; });
        groups.push_back({key, std::move(findings)});
    }
    return groups;
}

}  // namespace

std::set<std::string> OrphanScanner::lowercasedIdentifiers(const std::set<std::string>& identifiers) {
    std::set<std::string> lowered;
    // Identifiers that differ only in case become one entry.
    for (const auto& identifier : identifiers) lowered.insert(text::lowercased(identifier));
    return lowered;
}

std::vector<OrphanGroup> OrphanScanner::scan(
    const std::set<std::string>& installedBundleIdentifiers, const std::vector<Root>& roots,
    const std::set<std::string>& runningBundleIdentifiers, const std::vector<AppIdentity>& knownRemovedIdentities,
    const std::vector<Root>& diagnosticRoots, const std::map<std::string, std::string>& installedVendors,
    const std::optional<FileURL>& systemExtensionsRoot, const std::vector<PackageReceiptRecord>& packageReceipts,
    const std::optional<FileURL>& packageReceiptsDirectory, const std::vector<BackgroundItemRecord>& backgroundItems,
    const std::set<std::string>& suppressedBackgroundItemLabels, const OwnerExists& ownerExists) const {
    const auto installedLower = lowercasedIdentifiers(installedBundleIdentifiers);
    const auto runningLower = lowercasedIdentifiers(runningBundleIdentifiers);
    const auto removed = removedApplications(knownRemovedIdentities);
    // Taken once, so that every item's age is measured against the same moment.
    const auto now = std::chrono::system_clock::now();

    WorkingMap map;
    for (const auto& root : roots) {
        const auto names = listDirectory(root.url.path, {.skipHiddenItems = true});
        // A folder that is missing or cannot be read is skipped, and the scan goes on with the
        // other roots.
        if (!names) continue;
        for (const auto& name : names.value()) {
            const auto identifier = inferredBundleIdentifier(name);
            // These tests need only the name, so items they reject cost no file-system call for
            // attributes.
            if (!identifier || hasInstalledOwner(*identifier, installedLower) || isLikelyTestFixture(*identifier) ||
                isKnownSharedSDKComponent(*identifier)) {
                continue;
            }
            const auto path = paths::appendingPathComponent(root.url.path, name);
            const auto attributes = OrphanItemAttributes::read(path);
            // An unknown date counts as age 0, so such an item is not called old. The limit is
            // inclusive: 90 whole days is old, 89 is not.
            const std::int64_t ageDays =
                attributes.contentModificationDate ? wholeDaysBetween(*attributes.contentModificationDate, now) : 0;
            const bool isOld = ageDays >= oldAgeDays;

            std::vector<MatchEvidence> evidence{
                orphanEvidence(EvidenceKind::bundleIdentifier,
                               "The artifact name contains reverse-DNS identifier " + *identifier + ".", fileNameWeight),
                orphanEvidence(EvidenceKind::noInstalledOwner,
                               "No currently installed application has this bundle identifier. Absence alone is not "
                               "proof of safe removal."),
            };
            if (isOld) {
                evidence.push_back(orphanEvidence(EvidenceKind::modificationAge,
                                                  "Not modified for about " + std::to_string(ageDays) +
                                                      " days; age is supporting evidence only.",
                                                  ageWeight));
            }
            const auto lowered = text::lowercased(*identifier);
            auto confidence = FindingConfidence::review;
            // The order sets the priority. A running process wins over uninstall history, so an
            // item in use is not rated a probable leftover, and the developer hint is tried only
            // when neither applies. That hint adds evidence but leaves the confidence at review.
            if (runningLower.contains(lowered)) {
                evidence.push_back(
                    orphanEvidence(EvidenceKind::runningProcess, "A process with this bundle identifier is running."));
                confidence = FindingConfidence::inUse;
            } else if (const auto* owner = removedOwner(removed, lowered)) {
                evidence.push_back(orphanEvidence(EvidenceKind::relatedComponent,
                                                  "Uninstall history records " + owner->name + "; this file's identifier " +
                                                      *identifier + " matches that removed app."));
                confidence = FindingConfidence::probablyLeftover;
            } else if (const auto prefix = vendorPrefix(*identifier)) {
                // vendorPrefix returns lower-cased text, so the keys of installedVendors must be
                // lower case to be found.
                if (const auto vendor = installedVendors.find(*prefix); vendor != installedVendors.end()) {
                    evidence.push_back(
                        orphanEvidence(EvidenceKind::sameDeveloper, sameDeveloperText(*prefix, vendor->second)));
                }
            }

            // The key is the identifier as written, after its suffixes are stripped.
            // "com.acme.Tool.plist" and "com.acme.Tool.savedState" from different roots therefore
            // share a group, while "com.acme.tool" gets its own. The score here must stay equal to
            // the sum of the weights pushed above.
            map[*identifier].emplace_back(makeUuidString(), root.url.appending(name, attributes.isDirectory), root.kind,
                                          confidence, isOld ? fileNameWeight + ageWeight : fileNameWeight,
                                          std::move(evidence), attributes.byteCount(),
                                          attributes.contentModificationDate, false, std::nullopt,
                                          attributes.diskIdentity);
        }
    }

    // Gets the identities as passed in, not the trimmed and lower-cased list used for file names
    // above.
    appendHistoryBackedDiagnostics(map, knownRemovedIdentities, diagnosticRoots, installedLower, runningLower);
    // Without a root the catalog is not loaded at all.
    if (systemExtensionsRoot) {
        appendOrphanSystemExtensions(map, SystemExtensionCatalog::load(*systemExtensionsRoot), *systemExtensionsRoot,
                                     installedLower, ownerExists);
    }
    // Receipts are already loaded by the caller, but without their directory they are ignored even
    // when the list is not empty.
    if (packageReceiptsDirectory) {
        appendOrphanReceipts(map, packageReceipts, *packageReceiptsDirectory, installedLower, ownerExists);
    }
    appendOrphanBackgroundItems(map, backgroundItems, installedLower, runningLower, suppressedBackgroundItemLabels,
                                ownerExists);
    return orderedGroups(std::move(map));
}

}  // namespace corvanta
