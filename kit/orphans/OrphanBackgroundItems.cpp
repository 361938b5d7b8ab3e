/*
 * Decides which registered background items have outlived their application and turns them into
 * findings. One test, backgroundItemOrphanLabel, rules out records by scope, type and owner, then
 * asks the caller's ownerExists whether the target is gone. The scan runs it over the records and
 * files findings by label in the caller's map; the removal lookup runs it again for a single label
 * and yields launch agents only. The sets of installed and running identifiers are expected in
 * lower case.
 */
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "kit/background-items/BackgroundItemsStore.h"
#include "kit/orphans/OrphanEvidence.h"
#include "kit/orphans/OrphanItemAttributes.h"
#include "kit/orphans/OrphanScanner.h"
#include "platform/foundation/HomeFolder.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

constexpr std::int64_t launchAgentType = 8;
constexpr std::int64_t developerContainerType = 32;
// Serves both as the finding's score and as the figure given to its launch-definition evidence, so
// the two stay equal.
constexpr std::int64_t backgroundItemScore = 55;

// An absent or empty path is not absolute, so callers may dereference the optional after a true
// result.
bool isAbsolute(const std::optional<std::string>& path) { return path && path->starts_with('/'); }

bool isSentinelScope(const BackgroundItemRecord& record) {
    return record.scopeUUID && text::uppercased(*record.scopeUUID).starts_with(BackgroundItemsStore::systemScopePrefix);
}

// The executable when absolute, else the registered path when absolute.
std::optional<std::string> absoluteTarget(const BackgroundItemRecord& record) {
    if (isAbsolute(record.executablePath)) return record.executablePath;
    if (isAbsolute(record.registeredURLPath)) return record.registeredURLPath;
    return std::nullopt;
}

// Gathers the identifiers under which an owner may be installed: the label, its hyphen-stripped
// forms, the record's bundle identifier and the associated ones. Since one match spares the item,
// dropping a source here would report more items as orphans.
std::vector<std::string> ownerCandidates(const BackgroundItemRecord& record, const std::string& label) {
    std::vector<std::string> candidates{label};
    const auto stripped = BackgroundItemsStore::hyphenStrippedOwnerCandidates(label);
    candidates.insert(candidates.end(), stripped.begin(), stripped.end());
    if (record.bundleIdentifier) candidates.push_back(*record.bundleIdentifier);
    candidates.insert(candidates.end(), record.associatedBundleIdentifiers.begin(),
                      record.associatedBundleIdentifiers.end());
    return candidates;
}

// One candidate is enough: an associated identifier that is installed spares an item whose label
// matches nothing. The exemptions are tried only after no owner was found, and have the same
// effect.
bool isOwnedOrExempt(const std::vector<std::string>& candidates, const std::set<std::string>& installedLower) {
    const auto any = [&](auto&& rule) { return std::any_of(candidates.begin(), candidates.end(), rule); };
    const auto owned = [&](const std::string& candidate) {
        return OrphanScanner::hasInstalledOwner(candidate, installedLower);
    };
    if (any(owned)) return true;
    return any([](const std::string& candidate) {
        return OrphanScanner::isLikelyTestFixture(candidate) || OrphanScanner::isKnownSharedSDKComponent(candidate);
    });
}

std::string targetPhrase(const BackgroundItemRecord& record) {
    auto target = absoluteTarget(record);
    // absoluteTarget passes over a relative executable; it is still named here, so that the text
    // shows what was recorded.
    if (!target) target = record.executablePath;
    if (!target) return "its recorded target no longer resolves to an installed app";
    // A trashed target may still exist on disk, so it gets its own wording instead of being called
    // missing.
    if (OrphanScanner::isCurrentUserTrashPath(*target)) {
        return "its recorded target is in the Trash at " + *target + ", so it is no longer installed";
    }
    return "its recorded target at " + *target + " is missing from its installed location";
}

std::string stateSentence(const BackgroundItemRecord& record) {
    // Checked first, so a record that is both disabled and hidden is described only as disabled.
    if (!record.isEnabled()) return "It is currently disabled.";
    if (record.type == launchAgentType) {
        return record.isHidden() ? "It is still enabled (it would run at login), and macOS has hidden it from the "
                                   "visible Login Items list."
                                 : "It is still enabled and would run at login.";
    }
    return record.isHidden() ? "macOS still marks the record enabled and hides it from the visible Login Items list. "
                               "No installed app or component owns it."
                             : "macOS still marks the record enabled. No installed app or component owns it.";
}

// Only a launch agent gets removal guidance, in step with removableBackgroundItemOrphan, which
// returns no other type. A change to one needs the same change in the other.
MatchEvidence guidance(const BackgroundItemRecord& record, const std::string& label) {
    if (record.type == launchAgentType) return BackgroundItemsStore::removalGuidance(label);
    return orphanEvidence(
        EvidenceKind::reviewGuidance,
        record.isHidden()
            ? "This hidden stale record is managed by macOS, not a launch agent Corvanta can turn off.  Corvanta "
              "leaves it unchanged; macOS does not show it in the visible Login Items list."
            : "This stale record is managed by macOS, not a launch agent Corvanta can turn off.  Corvanta leaves it "
              "unchanged.  Review the visible entry in System Settings > General > Login Items & Extensions.");
}

// A launch agent's finding names the settings file that turning it off moves to the Trash.
FileURL findingLocation(const BackgroundItemRecord& record, const std::string& label) {
    const auto preferences = [&] {
        return FileURL::fromPath(
            paths::appendingPathComponent(homeFolder(), "Library/Preferences/" + label + ".plist"));
    };
    if (record.type == launchAgentType) return preferences();
    // The registered path comes before the executable, the reverse of absoluteTarget, so the
    // location shown can differ from the target that was checked. A record of another type that
    // passed backgroundItemOrphanLabel has at least one absolute path, so the fallback below does
    // not arise for it.
    if (isAbsolute(record.registeredURLPath)) return FileURL::fromPath(*record.registeredURLPath);
    if (isAbsolute(record.executablePath)) return FileURL::fromPath(*record.executablePath);
    return preferences();
}

std::vector<MatchEvidence> orphanItemEvidence(const BackgroundItemRecord& record, const std::string& label,
                                              const std::string& displayName,
                                              const std::set<std::string>& runningLower) {
    std::vector<MatchEvidence> evidence{
        orphanEvidence(EvidenceKind::launchDefinition,
                       "A background item \"" + displayName + "\" is registered under " + label + ". " +
                           stateSentence(record),
                       backgroundItemScore),
        orphanEvidence(EvidenceKind::noInstalledOwner,
                       "There is no installed owner for this background item (" + targetPhrase(record) +
                           "). Absence of an installed owner is the leftover signal."),
    };
    // The set is searched in lower case, while the sentence keeps the label's own spelling.
    if (runningLower.contains(text::lowercased(label))) {
        evidence.push_back(orphanEvidence(EvidenceKind::runningProcess,
                                          "A background process for " + label + " is currently running."));
    }
    evidence.push_back(guidance(record, label));
    return evidence;
}

}  // namespace

// Returns the label in its recorded spelling when the item is an orphan. ownerExists is asked
// last, once scope, type and ownership have failed to rule the record out. For example,
// com.example.helper with no installed owner and the executable
// /Applications/Foo.app/Contents/MacOS/helper is reported only when that path is gone or its owner
// is in the Trash.
std::optional<std::string> OrphanScanner::backgroundItemOrphanLabel(const BackgroundItemRecord& record,
                                                                    const std::set<std::string>& installedLower,
                                                                    const OwnerExists& ownerExists) {
    if (record.scopeKind != BackgroundItemScopeKind::currentUser || isSentinelScope(record)) return std::nullopt;
    if (!record.label || record.type == developerContainerType ||
        text::lowercased(*record.label).starts_with("com.apple.")) {
        return std::nullopt;
    }
    const auto& label = *record.label;
    if (isOwnedOrExempt(ownerCandidates(record, label), installedLower)) return std::nullopt;

    // An absolute target settles the matter for every type; the rule for relative executables
    // below is reached only without one.
    if (const auto target = absoluteTarget(record)) {
        return ownerIsGone(*target, ownerExists) ? std::optional(label) : std::nullopt;
    }
    // A relative executable cannot be checked; only a launch agent is then worth reporting.
    const bool relativeExecutable = record.executablePath && !record.executablePath->empty();
    return relativeExecutable && record.type == launchAgentType ? std::optional(label) : std::nullopt;
}

bool OrphanScanner::ownerIsGone(const std::string& path, const OwnerExists& ownerExists) {
    const auto standardized = paths::standardized(path);
    // An unplugged disk must not make its background items look orphaned.
    if (const auto volume = externalVolumeRoot(standardized); volume && !ownerExists(*volume)) return false;
    // A trashed target counts as gone although its file still exists. This comes after the volume
    // check, so a target in the Trash of an unplugged disk is not reported.
    if (isCurrentUserTrashPath(standardized)) return true;
    return !ownerExists(standardized);
}

// The first component is the root "/", so "/Volumes/Disk/Foo.app" has four components and gives
// "/Volumes/Disk", while "/Volumes" alone has two and gives nothing.
std::optional<std::string> OrphanScanner::externalVolumeRoot(const std::string& path) {
    const auto components = paths::pathComponents(paths::standardized(path));
    if (components.size() < 3 || components[1] != "Volumes") return std::nullopt;
    return paths::appendingPathComponent("/Volumes", components[2]);
}

// Recognises the home Trash and this user's Trash on another volume, but only for something inside
// them. The added slash keeps out ".Trash" itself and a sibling such as ".Trash-old". On a volume,
// six components are needed: for user 501, "/", "Volumes", "Disk", ".Trashes", "501" and
// "Foo.app".
bool OrphanScanner::isCurrentUserTrashPath(const std::string& path) {
    const auto standardized = paths::standardized(path);
    const auto homeTrash = paths::standardized(paths::appendingPathComponent(homeFolder(), ".Trash"));
    if (standardized.starts_with(homeTrash + "/")) return true;
    const auto components = paths::pathComponents(standardized);
    return components.size() >= 6 && components[1] == "Volumes" && components[3] == ".Trashes" &&
           components[4] == std::to_string(::getuid());
}

void OrphanScanner::appendOrphanBackgroundItems(WorkingMap& map, const std::vector<BackgroundItemRecord>& items,
                                                const std::set<std::string>& installedLower,
                                                const std::set<std::string>& runningLower,
                                                const std::set<std::string>& suppressed,
                                                const OwnerExists& ownerExists) {
    for (const auto& record : items) {
        const auto label = backgroundItemOrphanLabel(record, installedLower, ownerExists);
        // Suppressed labels must match in exact spelling, unlike the lower-case owner and process
        // lookups.
        if (!label || suppressed.contains(*label)) continue;
        const auto displayName = record.name.value_or(*label);
        const auto location = findingLocation(record, *label);
        // Read from the location the finding names, so for a launch agent the date and disk
        // identity belong to the settings file, not to the executable.
        const auto attributes = OrphanItemAttributes::read(location.path);
        // Records that share a label are appended under one key, each as a finding of its own.
        map["background-item:" + *label].emplace_back(
            makeUuidString(), location,
            record.type == launchAgentType ? FindingKind::backgroundItem : FindingKind::backgroundRegistration,
            FindingConfidence::review, backgroundItemScore,
            orphanItemEvidence(record, *label, displayName, runningLower), std::nullopt,
            attributes.contentModificationDate, true, displayName, attributes.diskIdentity);
    }
}

// Repeats the orphan test against the items and applications passed in, so the answer reflects
// that state and not an earlier scan. The label must match in exact spelling, and the first
// matching record is returned as a copy.
std::optional<BackgroundItemRecord> OrphanScanner::removableBackgroundItemOrphan(
    const std::string& label, const std::vector<BackgroundItemRecord>& items,
    const std::vector<InstalledApplication>& installedApplications, const OwnerExists& ownerExists) {
    const auto installedLower = lowercasedIdentifiers(installedBundleIdentifiers(installedApplications));
    const auto found = std::find_if(items.begin(), items.end(), [&](const BackgroundItemRecord& record) {
        return record.type == launchAgentType && !isSentinelScope(record) &&
               backgroundItemOrphanLabel(record, installedLower, ownerExists) == label;
    });
    if (found == items.end()) return std::nullopt;
    return *found;
}

}  // namespace corvanta
