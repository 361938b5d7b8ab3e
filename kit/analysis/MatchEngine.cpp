/*
 * Scores how strongly a file appears to belong to an application and records the reasons. The path
 * is broken into candidate texts, which are folded and compared with the application's
 * identifiers; name, team and location then add further weighted evidence. The assessment carries
 * the total and flags that tell an exact identifier from a mere shared team. The ownership query
 * uses the same candidates and matching but looks at identifiers alone.
 */
#include "kit/analysis/MatchEngine.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

using IdentifierMatch = MatchEngine::IdentifierMatch;

constexpr std::int64_t kMaximumScore = 100;

// The form in which identifiers are compared: lower case, canonically composed.
std::string folded(std::string_view text) { return text::nfc(text::lowercased(text)); }

// Both texts must already be folded. Against "com.acme.editor", the candidate
// "com.acme.editor.helper" is family because a separator follows the target, while
// "com.acme.editorial" is none. The relation runs one way: a candidate shorter than the target,
// such as "com.acme", never matches.
IdentifierMatch matchFolded(std::string_view candidate, std::string_view target) {
    if (candidate.empty() || target.empty()) return IdentifierMatch::none;
    if (candidate == target) return IdentifierMatch::exact;
    if (candidate.size() > target.size() && candidate.starts_with(target)) {
        const char next = candidate[target.size()];
        if (next == '.' || next == '-' || next == '_') return IdentifierMatch::family;
    }
    return IdentifierMatch::none;
}

// The first exact match over the candidates, else family if any candidate gave it.
IdentifierMatch bestMatch(const std::vector<std::string>& foldedCandidates, std::string_view identifier) {
    const std::string target = folded(identifier);
    IdentifierMatch best = IdentifierMatch::none;
    for (const auto& candidate : foldedCandidates) {
        const IdentifierMatch match = matchFolded(candidate, target);
        if (match == IdentifierMatch::exact) return match;
        // The loop goes on after a family match because a later candidate may still be exact.
        if (match == IdentifierMatch::family) best = match;
    }
    return best;
}

std::vector<std::string> foldedAll(const std::vector<std::string>& texts) {
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const auto& text : texts) result.push_back(folded(text));
    return result;
}

bool isLocationKind(FindingKind kind) {
    switch (kind) {
        case FindingKind::cache:
        case FindingKind::preference:
        case FindingKind::container:
        case FindingKind::savedState:
        case FindingKind::webData:
        case FindingKind::appScript:
            return true;
        default:
            return false;
    }
}

// An empty identifier counts as absent, so it yields no evidence.
bool isPresent(const std::optional<std::string>& text) { return text && !text->empty(); }

class EvidenceList {
public:
    void add(EvidenceKind kind, std::string explanation, std::int64_t weight) {
        evidence_.push_back({makeUuidString(), kind, std::move(explanation), weight});
    }
    std::vector<MatchEvidence> take() { return std::move(evidence_); }
    std::int64_t score() const {
        std::int64_t sum = 0;
        for (const auto& item : evidence_) sum += item.weight;
        // Only the total is capped; the evidence items keep their full weights, so their sum may
        // exceed the score.
        return std::min(sum, kMaximumScore);
    }

private:
    std::vector<MatchEvidence> evidence_;
};

}  // namespace

// Weighs the signals independently and adds them up. For a preference at "com.acme.editor.plist"
// and an application "Editor" with the identifier "com.acme.editor", the exact match gives 70, the
// name inside the filename 26 (if the name is long enough) and the location 12: 108, capped to
// 100.
MatchEngine::Assessment MatchEngine::assess(const FileURL& url, const AppIdentity& identity, FindingKind kind) const {
    const std::vector<std::string> candidates = foldedAll(identifierCandidates(url));
    EvidenceList evidence;
    bool exactSignal = false;
    bool familySignal = false;
    bool nameSignal = false;
    bool teamSignal = false;

    if (isPresent(identity.bundleIdentifier)) {
        const std::string& bundleIdentifier = *identity.bundleIdentifier;
        const IdentifierMatch match = bestMatch(candidates, bundleIdentifier);
        if (match == IdentifierMatch::exact) {
            evidence.add(EvidenceKind::bundleIdentifier,
                         "Named exactly for this app's bundle identifier " + bundleIdentifier + ".", 70);
            exactSignal = true;
        } else if (match == IdentifierMatch::family) {
            evidence.add(EvidenceKind::relatedComponent,
                         "Part of this app's identifier family - a helper or component of " + bundleIdentifier + ".", 55);
            familySignal = true;
        }
    }

    // When both identifiers fold to the same text, the signing check is skipped; otherwise one
    // filename would earn 70 and 60 points for the same fact.
    const bool signingDiffers =
        !identity.bundleIdentifier || folded(identity.signingIdentifier.value_or("")) != folded(*identity.bundleIdentifier);
    if (isPresent(identity.signingIdentifier) && signingDiffers) {
        const std::string& signingIdentifier = *identity.signingIdentifier;
        const IdentifierMatch match = bestMatch(candidates, signingIdentifier);
        if (match == IdentifierMatch::exact) {
            evidence.add(EvidenceKind::signingIdentifier,
                         "Named exactly for this app's signing identifier " + signingIdentifier + ".", 60);
            exactSignal = true;
        } else if (match == IdentifierMatch::family) {
            evidence.add(EvidenceKind::relatedComponent,
                         "Part of this app's signing-identifier family (" + signingIdentifier + ").", 48);
            familySignal = true;
        }
    }

    const std::string name = normalized(identity.name);
    // Very short names are passed over because they would turn up inside unrelated filenames.
    if (text::graphemeCount(name) >= minimumNameLength) {
        const std::string fileName = normalized(paths::deletingPathExtension(url.lastPathComponent()));
        if (fileName == name) {
            evidence.add(EvidenceKind::appName, "The filename exactly matches the application name.", 42);
            nameSignal = true;
        } else if (fileName.find(name) != std::string::npos) {
            evidence.add(EvidenceKind::appName, "The filename contains the normalized application name.", 26);
            nameSignal = true;
        }
    }

    // Only group containers are checked for the team. The team ID may sit anywhere within a
    // candidate, since such folders combine it with other text; an empty team is ruled out first
    // because an empty string is found in every candidate.
    if (kind == FindingKind::groupContainer && identity.teamIdentifier) {
        const std::string team = text::lowercased(*identity.teamIdentifier);
        const std::string foldedTeam = folded(*identity.teamIdentifier);
        const bool carried = !team.empty() && std::any_of(candidates.begin(), candidates.end(), [&](const auto& candidate) {
            return candidate.find(foldedTeam) != std::string::npos;
        });
        if (carried) {
            evidence.add(EvidenceKind::teamIdentifier,
                         "This group container carries developer team ID " + team +
                             "; team IDs can be shared across a vendor's apps.",
                         35);
            teamSignal = true;
        }
    }

    if (isLocationKind(kind)) {
        evidence.add(EvidenceKind::location,
                     "This is an app-scoped " + text::lowercased(toString(kind)) + " location.", 12);
    }

    Assessment assessment;
    // The score must be read before take(), which moves the evidence out of the list.
    assessment.score = evidence.score();
    assessment.evidence = evidence.take();
    assessment.hasExactIdentitySignal = exactSignal;
    // True when the team is the only link to the application. Location evidence does not affect
    // this flag, as it says nothing about which application owns the item.
    assessment.sharedTeamOnly = teamSignal && !exactSignal && !familySignal && !nameSignal;
    return assessment;
}

// Extra candidates let a caller add texts that the path does not contain; they are folded and
// matched like the rest. An exact match on either identifier wins, so a family match on the bundle
// identifier does not stop the signing identifier from being tried.
IdentifierMatch MatchEngine::ownershipLevel(const FileURL& url, const AppIdentity& identity,
                                            const std::vector<std::string>& extraCandidates) const {
    std::vector<std::string> candidates = identifierCandidates(url);
    candidates.insert(candidates.end(), extraCandidates.begin(), extraCandidates.end());
    candidates = foldedAll(candidates);

    IdentifierMatch best = IdentifierMatch::none;
    for (const auto* target : {&identity.bundleIdentifier, &identity.signingIdentifier}) {
        if (!isPresent(*target)) continue;
        const IdentifierMatch match = bestMatch(candidates, **target);
        if (match == IdentifierMatch::exact) return match;
        if (match == IdentifierMatch::family) best = match;
    }
    return best;
}

IdentifierMatch MatchEngine::identifierMatch(std::string_view candidate, std::string_view target) {
    return matchFolded(folded(candidate), folded(target));
}

std::vector<std::string> MatchEngine::identifierCandidates(const FileURL& url) {
    const std::string last = url.lastPathComponent();
    // Only listed extensions are removed, because the last label of an identifier looks like an
    // extension too: "com.acme.editor" must not become "com.acme". Without the stripping,
    // "com.acme.editor.plist" would be only a family match for "com.acme.editor" instead of an
    // exact one.
    const bool strippable = strippableExtensions().contains(text::lowercased(paths::pathExtension(last)));
    std::vector<std::string> candidates{strippable ? paths::deletingPathExtension(last) : last, last};
    // Including the whole path lets a file deep inside a folder named "com.acme.editor" match
    // through that folder.
    for (auto& component : paths::pathComponents(url.path)) candidates.push_back(std::move(component));
    return candidates;
}

// Drops case, spaces and punctuation so that spelling variants compare equal: "Acme Editor-2"
// becomes "acmeeditor2". Text without letters or digits becomes empty.
std::string MatchEngine::normalized(std::string_view text) {
    std::u32string kept;
    for (const char32_t scalar : text::scalars(text::lowercased(text))) {
        if (text::isAlphanumeric(scalar)) kept.push_back(scalar);
    }
    return text::nfc(text::utf8(kept));
}

const std::set<std::string>& MatchEngine::strippableExtensions() {
    static const std::set<std::string> extensions = {"plist", "savedstate", "binarycookies", "lockfile", "cache",
                                                     "log",   "sfl",        "sfl2",          "sfl3",     "sfl4"};
    return extensions;
}

const std::set<FindingKind>& EvidenceClassifier::safeEligibleKinds() {
    // savedState and webData earn location points in assess but are not members of this set.
    static const std::set<FindingKind> kinds = {FindingKind::application, FindingKind::cache,    FindingKind::preference,
                                                FindingKind::container,   FindingKind::appScript, FindingKind::plugin,
                                                FindingKind::framework};
    return kinds;
}

}  // namespace corvanta
