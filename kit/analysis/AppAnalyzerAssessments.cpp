/*
 * Scores one item on disk against an application's identity by comparing identifiers: the item's
 * own bundle identifier, its file name, or the owners in a system-extension record. Each
 * assessment first rejects a wrong path extension, then compares with what applicationIdentifiers
 * yields, and returns nothing when no identifier relates. An exact match outweighs a family match,
 * and the exact flag travels with the score so that callers can tell the two apart. The functions
 * change no member state; bundle-based ones read the item's bundle from disk, while name-based
 * ones work from the path alone.
 */
#include <algorithm>

#include "kit/matching/AnalysisEvidence.h"
#include "kit/analysis/AppAnalyzer.h"
#include "platform/foundation/BundleReader.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

using IdentifierMatch = MatchEngine::IdentifierMatch;
using analysis::applicationIdentifiers;
using analysis::makeEvidence;

// The set must hold lowercase extensions without the dot, since only the item's side is folded:
// "Foo.VST3" is looked up as "vst3".
bool hasExtensionIn(const FileURL& item, const std::set<std::string, std::less<>>& extensions) {
    return extensions.contains(text::lowercased(item.pathExtension()));
}

// Nothing when the bundle can't be read or yields no identifier. A present identifier may still be
// empty, which systemExtensionAssessment tests for separately.
std::optional<std::string> bundleIdentifierOf(const FileURL& item) {
    const auto bundle = BundleReader::read(item.path);
    if (!bundle) return std::nullopt;
    return bundle->bundleIdentifier();
}

std::string nameWithoutExtension(const FileURL& item) { return paths::deletingPathExtension(item.lastPathComponent()); }

// Exact evidence of a name (per-host preference or recent-documents list), then the location evidence.
AppAnalyzer::NameAssessment nameAssessment(MatchEvidence identity, std::int64_t identityWeight, bool exact,
                                           std::string locationText) {
    // The weight passed in must equal the one inside the identity evidence, so that the score
    // stays the sum of its reasons: 70 + 12 = 82 for an exact name, 55 + 12 = 67 for a family
    // name.
    std::vector<MatchEvidence> evidence{std::move(identity), makeEvidence(EvidenceKind::location, std::move(locationText), 12)};
    return {std::move(evidence), identityWeight + 12, exact};
}

}  // namespace

// A family match is only remembered, because a later identifier may still match exactly; an exact
// match can't be beaten and ends the search.
MatchEngine::IdentifierMatch AppAnalyzer::bestOwnerMatch(const std::string& owner, const AppIdentity& identity) {
    IdentifierMatch best = IdentifierMatch::none;
    for (const auto& identifier : applicationIdentifiers(identity)) {
        const IdentifierMatch match = MatchEngine::identifierMatch(owner, identifier);
        if (match == IdentifierMatch::exact) return IdentifierMatch::exact;
        if (match == IdentifierMatch::family) best = IdentifierMatch::family;
    }
    return best;
}

MatchEngine::IdentifierMatch AppAnalyzer::dbOwnerMatch(const SystemExtensionRecord& record, const AppIdentity& identity,
                                                       const FileURL& appURL) {
    // The bundle path settles ownership before any identifier is compared. Only the application's
    // path is standardized here, so the recorded path has to be in that form already to be equal.
    if (record.ownerAppBundlePath && *record.ownerAppBundlePath == paths::standardized(appURL.path))
        return IdentifierMatch::exact;
    IdentifierMatch best = IdentifierMatch::none;
    // A record can list several owners; one exact owner is enough, and a family owner counts only
    // when none is exact. No owners gives none.
    for (const auto& owner : record.ownerAppIdentifiers) {
        const IdentifierMatch match = bestOwnerMatch(owner, identity);
        if (match == IdentifierMatch::exact) return IdentifierMatch::exact;
        if (match == IdentifierMatch::family) best = IdentifierMatch::family;
    }
    return best;
}

std::optional<AppAnalyzer::PluginAssessment> AppAnalyzer::pluginAssessment(const FileURL& item,
                                                                          const AppIdentity& identity,
                                                                          std::string_view noun) {
    static const std::set<std::string, std::less<>> pluginExtensions = {
        "plugin", "qlgenerator", "mdimporter", "prefpane", "service", "workflow", "component", "bundle",
        "appex",  "dictionary",  "colorpicker", "saver",   "mailbundle", "menu", "au", "vst", "vst3",
        "clap",   "aax",         "aaxplugin",  "driver",  "fxplug", "framework"};
    // Testing the extension first avoids reading a bundle from disk for items that can't qualify.
    if (!hasExtensionIn(item, pluginExtensions)) return std::nullopt;
    const auto pluginIdentifier = bundleIdentifierOf(item);
    if (!pluginIdentifier) return std::nullopt;
    const std::string subject = "This " + std::string(noun) + "'s bundle identifier " + *pluginIdentifier;
    for (const auto& identifier : applicationIdentifiers(identity)) {
        switch (MatchEngine::identifierMatch(*pluginIdentifier, identifier)) {
        case IdentifierMatch::exact:
            return PluginAssessment{{makeEvidence(EvidenceKind::pluginOwnership, subject + " exactly matches the app.", 80)},
                                    80, true, *pluginIdentifier};
        case IdentifierMatch::family:
            return PluginAssessment{
                {makeEvidence(EvidenceKind::pluginOwnership, subject + " belongs to the app's identifier family.", 58)},
                58, false, *pluginIdentifier};
        case IdentifierMatch::none:
            break;
        }
    }
    return std::nullopt;
}

std::optional<AppAnalyzer::SystemExtensionAssessment> AppAnalyzer::systemExtensionAssessment(
    const FileURL& item, const AppIdentity& identity, const FileURL& appURL,
    const std::vector<SystemExtensionRecord>& catalog) const {
    if (!systemExtensionExtensions.contains(text::lowercased(item.pathExtension()))) return std::nullopt;
    const auto extensionIdentifier = bundleIdentifierOf(item);
    const bool hasIdentifier = extensionIdentifier && !extensionIdentifier->empty();
    // The name of the folder directly around the extension, compared below with a record's unique
    // ID: ".../ABC/x.systemextension" gives "ABC".
    const std::string parentName = paths::lastPathComponent(paths::deletingLastPathComponent(item.path));

    // Dereferences the optional identifier, so it may be called only once hasIdentifier is known
    // to be true; both uses below check that first.
    const auto namesThisExtension = [&](const SystemExtensionRecord& record) {
        return MatchEngine::identifierMatch(record.extID, *extensionIdentifier) == IdentifierMatch::exact;
    };
    std::optional<SystemExtensionRecord> record;
    for (const auto& candidate : catalog) {
        if (!candidate.uniqueID || *candidate.uniqueID != parentName) continue;
        // With no identifier read, the folder name alone picks the record. With one, the record
        // must name the same extension too, and an identifier that is present but empty accepts no
        // record here.
        if (!extensionIdentifier || (hasIdentifier && namesThisExtension(candidate))) {
            record = candidate;
            break;
        }
    }
    // Falls back to the identifier alone when no record fits the folder as well; the first such
    // record in catalog order is taken.
    if (!record && hasIdentifier) {
        const auto found = std::find_if(catalog.begin(), catalog.end(), namesThisExtension);
        if (found != catalog.end()) record = *found;
    }

    SystemExtensionAssessment result;
    if (hasIdentifier) {
        const std::string subject = "This extension's bundle identifier " + *extensionIdentifier;
        // The loop runs on after an exact match without harm: a later family match needs a score
        // below 58, and the score is then 80. An exact match replaces earlier family evidence
        // instead of adding to it.
        for (const auto& identifier : applicationIdentifiers(identity)) {
            const IdentifierMatch match = MatchEngine::identifierMatch(*extensionIdentifier, identifier);
            if (match == IdentifierMatch::exact) {
                result.evidence = {makeEvidence(EvidenceKind::pluginOwnership, subject + " exactly matches the app.", 80)};
                result.score = 80;
                result.exact = true;
            } else if (result.score < 58 && match == IdentifierMatch::family) {
                result.evidence = {
                    makeEvidence(EvidenceKind::pluginOwnership, subject + " belongs to the app's identifier family.", 58)};
                result.score = 58;
            }
        }
    }
    // The database is consulted only while the identifier has not proved ownership. An exact owner
    // is appended to any family evidence, yet the score becomes 80, not 58 + 80.
    if (record && !result.exact) {
        const IdentifierMatch match = dbOwnerMatch(*record, identity, appURL);
        if (match == IdentifierMatch::exact) {
            result.evidence.push_back(makeEvidence(
                EvidenceKind::pluginOwnership, "The macOS system-extensions database records this extension's owner as this app.", 80));
            result.score = 80;
            // The score is 0 or 58 at this point, so a family tie in the database counts only when
            // the bundle identifier gave nothing.
            result.exact = true;
        } else if (match == IdentifierMatch::family && result.score <= 57) {
            result.evidence.push_back(makeEvidence(
                EvidenceKind::relatedComponent, "The macOS system-extensions database ties this extension to this app's identifier family.", 58));
            result.score = 58;
        }
    }
    // Must come before the removal guidance is appended, otherwise the guidance alone would make
    // an unrelated extension look like the application's.
    if (result.evidence.empty()) return std::nullopt;

    // Collects the identifiers under which another application could claim the item. Duplicates
    // are dropped by plain string equality, so spellings that differ in case both stay.
    if (hasIdentifier) result.arbitrationOwners.push_back(*extensionIdentifier);
    if (record) {
        for (const auto& owner : record->ownerAppIdentifiers) {
            if (std::find(result.arbitrationOwners.begin(), result.arbitrationOwners.end(), owner) ==
                result.arbitrationOwners.end())
                result.arbitrationOwners.push_back(owner);
        }
    }
    // Added for every accepted extension, with or without a record, and leaves the score as it is.
    result.evidence.push_back(SystemExtensionCatalog::removalGuidance(record, item));
    return result;
}

std::optional<AppAnalyzer::NameAssessment> AppAnalyzer::byHostAssessment(const FileURL& item,
                                                                        const AppIdentity& identity) {
    if (text::lowercased(item.pathExtension()) != "plist") return std::nullopt;
    const std::string name = nameWithoutExtension(item);
    std::vector<std::string> candidates{name};
    // Also tries the name without its last label, which covers a host suffix:
    // "com.example.editor.1234.plist" gives "com.example.editor.1234" and "com.example.editor". A
    // name without a dot has just the one candidate.
    if (const auto dot = name.rfind('.'); dot != std::string::npos) candidates.push_back(name.substr(0, dot));
    const std::string location = "This is an app-scoped per-host preference.";
    const auto identifiers = applicationIdentifiers(identity);

    // Exact matches are sought over all pairs before any family match, so a family relation found
    // early can't hide an exact one from a later identifier or the shortened name.
    for (const auto& identifier : identifiers) {
        for (const auto& candidate : candidates) {
            if (MatchEngine::identifierMatch(candidate, identifier) != IdentifierMatch::exact) continue;
            return nameAssessment(
                makeEvidence(EvidenceKind::bundleIdentifier,
                             "This per-host preference is named exactly for the app's identifier " + identifier + ".", 70),
                70, true, location);
        }
    }
    for (const auto& identifier : identifiers) {
        for (const auto& candidate : candidates) {
            if (MatchEngine::identifierMatch(candidate, identifier) != IdentifierMatch::family) continue;
            return nameAssessment(
                makeEvidence(EvidenceKind::relatedComponent,
                             "This per-host preference belongs to the app's identifier family.", 55),
                55, false, location);
        }
    }
    return std::nullopt;
}

std::optional<AppAnalyzer::NameAssessment> AppAnalyzer::recentDocumentsAssessment(const FileURL& item,
                                                                                 const AppIdentity& identity) {
    static const std::set<std::string, std::less<>> listExtensions = {"sfl", "sfl2", "sfl3", "sfl4"};
    if (!hasExtensionIn(item, listExtensions)) return std::nullopt;
    // Only the whole name is compared, with no label cut off: "com.example.editor.sfl3" is tested
    // as "com.example.editor".
    const std::string name = nameWithoutExtension(item);
    const std::string location = "This is an app-scoped recent-items list under com.apple.sharedfilelist.";
    const auto identifiers = applicationIdentifiers(identity);

    for (const auto& identifier : identifiers) {
        if (MatchEngine::identifierMatch(name, identifier) != IdentifierMatch::exact) continue;
        return nameAssessment(
            makeEvidence(EvidenceKind::bundleIdentifier,
                         "This recent-documents list is named exactly for the app's identifier " + identifier + ".", 70),
            70, true, location);
    }
    // Reached only when no identifier matched exactly; the evidence quotes the list's name, since
    // it differs from the application's identifiers.
    for (const auto& identifier : identifiers) {
        if (MatchEngine::identifierMatch(name, identifier) != IdentifierMatch::family) continue;
        return nameAssessment(
            makeEvidence(EvidenceKind::relatedComponent,
                         "This recent-documents list belongs to the app's identifier family (" + name + ").", 55),
            55, false, location);
    }
    return std::nullopt;
}

}  // namespace corvanta
