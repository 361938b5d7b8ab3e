/*
 * Scores how strongly a file's path points to an application and gives the evidence for it. An
 * identity and an item are first prepared, meaning their texts are folded once so that they can be
 * compared many times. Assessment then runs separate tests on identifiers, name, team and
 * location, and each hit adds weighted evidence. Ownership uses the identifier tests alone and
 * answers with a level instead of a score. The comparisons are plain byte comparisons, so both
 * sides must have gone through the same folding.
 */
#include "kit/matching/MatchEngine.h"

#include <algorithm>
#include <optional>

#include "platform/foundation/Uuid.h"
#include "platform/text/UnicodeText.h"

namespace corvanta {
namespace {

using IdentifierMatch = MatchEngine::IdentifierMatch;

constexpr std::int64_t kMaximumScore = 100;

// Expects both texts already folded. For the target "org.example.notes", the candidate
// "org.example.notes-helper" is family, while "org.example.notes2" is none because no separator
// follows the prefix. Empty texts are refused first, since two empty ones would otherwise be an
// exact match.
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
IdentifierMatch bestMatch(const std::vector<std::string>& foldedCandidates, std::string_view target) {
    IdentifierMatch best = IdentifierMatch::none;
    for (const auto& candidate : foldedCandidates) {
        const IdentifierMatch match = matchFolded(candidate, target);
        if (match == IdentifierMatch::exact) return match;
        // The search goes on after a family match because a later candidate may still be exact.
        if (match == IdentifierMatch::family) best = match;
    }
    return best;
}

// Ranks exact above family and family above none, whichever side they come from.
IdentifierMatch better(IdentifierMatch a, IdentifierMatch b) {
    return a == IdentifierMatch::exact || b == IdentifierMatch::none ? a : b;
}

std::vector<std::string> foldedAll(const std::vector<std::string>& texts) {
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const auto& text : texts) result.push_back(MatchEngine::folded(text));
    return result;
}

// These kinds earn the small location weight in assess; a kind not listed here, such as a group
// container, earns none.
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

bool isPresent(const std::optional<std::string>& text) { return text && !text->empty(); }

// Gathers evidence during one assessment. The sum is uncapped until score() limits it, so the
// single items keep their full weights even when they add up to more than 100. Since take() moves
// the items out, score() has to be read before it.
class EvidenceList {
public:
    void add(EvidenceKind kind, std::string explanation, std::int64_t weight) {
        evidence_.push_back({makeUuidString(), kind, std::move(explanation), weight});
    }
    std::vector<MatchEvidence> take() { return std::move(evidence_); }
    std::int64_t score() const {
        std::int64_t sum = 0;
        for (const auto& item : evidence_) sum += item.weight;
        return std::min(sum, kMaximumScore);
    }

private:
    std::vector<MatchEvidence> evidence_;
};

}  // namespace

// Keeps a pointer to the identity, which must outlive this object, because assess reads the
// original spellings and the team identifier through it.
MatchEngine::PreparedIdentity::PreparedIdentity(const AppIdentity& identity) : identity(&identity) {
    if (isPresent(identity.bundleIdentifier)) bundleIdentifier = folded(*identity.bundleIdentifier);
    // A signing identifier that folds to the same text as the bundle identifier is dropped.
    // Otherwise one matching file name would earn both 70 and 60 for the same fact.
    const bool signingDiffers =
        !identity.bundleIdentifier || folded(identity.signingIdentifier.value_or("")) != folded(*identity.bundleIdentifier);
    if (isPresent(identity.signingIdentifier) && signingDiffers) signingIdentifier = folded(*identity.signingIdentifier);
    std::string normalizedName = normalized(identity.name);
    // A shorter name stays unset, which turns the name test off, as a few letters would turn up
    // inside many unrelated file names.
    if (text::graphemeCount(normalizedName) >= minimumNameLength) name = std::move(normalizedName);
    if (identity.applicationGroups) applicationGroups = foldedAll(*identity.applicationGroups);
}

// The item also holds only a pointer to its URL, so the URL must outlive it.
MatchEngine::PreparedItem::PreparedItem(const FileURL& url)
    : url(&url), candidates(foldedAll(identifierCandidates(url))), name(folded(url.lastPathComponent())) {}

MatchEngine::Assessment MatchEngine::assess(const FileURL& url, const AppIdentity& identity, FindingKind kind) const {
    // Prepares both sides for this one call. A caller comparing many items with one identity saves
    // the repeated folding by using the prepared overload.
    return assess(PreparedItem(url), PreparedIdentity(identity), kind);
}

// Each test adds at most one piece of evidence, and the tests do not exclude one another. For an
// app named "Notes" with the identifier "org.example.notes", the preference file
// "org.example.notes.plist" earns 70 for the exact identifier, 26 for containing the name and 12
// for its location. That makes 108, reported as 100.
MatchEngine::Assessment MatchEngine::assess(const PreparedItem& item, const PreparedIdentity& prepared,
                                            FindingKind kind) const {
    const AppIdentity& identity = *prepared.identity;
    const std::vector<std::string>& candidates = item.candidates;
    EvidenceList evidence;
    bool exactSignal = false;
    bool familySignal = false;
    bool nameSignal = false;
    bool teamSignal = false;

    if (!prepared.bundleIdentifier.empty()) {
        // The folded form is non-empty only when the identity has this value, so the dereference
        // holds. The explanation quotes the original spelling, not the folded one.
        const std::string& bundleIdentifier = *identity.bundleIdentifier;
        const IdentifierMatch match = bestMatch(candidates, prepared.bundleIdentifier);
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

    // Runs even after a bundle identifier match, so two different identifiers can both contribute,
    // such as 70 for an exact match and 48 for a family one.
    if (!prepared.signingIdentifier.empty()) {
        const std::string& signingIdentifier = *identity.signingIdentifier;
        const IdentifierMatch match = bestMatch(candidates, prepared.signingIdentifier);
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

    if (prepared.name) {
        // Only the last path component is tested here, while the identifier tests also look at the
        // parent folders. Its extension is removed so that "Notes.plist" can equal the name
        // "notes".
        const std::string fileName = normalized(paths::deletingPathExtension(item.url->lastPathComponent()));
        if (fileName == *prepared.name) {
            evidence.add(EvidenceKind::appName, "The filename exactly matches the application name.", 42);
            nameSignal = true;
        } else if (fileName.find(*prepared.name) != std::string::npos) {
            evidence.add(EvidenceKind::appName, "The filename contains the normalized application name.", 26);
            nameSignal = true;
        }
    }

    if (kind == FindingKind::groupContainer && identity.teamIdentifier) {
        const std::string team = text::lowercased(*identity.teamIdentifier);
        const std::string foldedTeam = folded(*identity.teamIdentifier);
        // The team may stand anywhere in a candidate, because group container names can carry it
        // as a prefix. An empty team would be found in every candidate, hence the check before the
        // search.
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
    // Must come before take(), which empties the list the score is summed from.
    assessment.score = evidence.score();
    assessment.evidence = evidence.take();
    assessment.hasExactIdentitySignal = exactSignal;
    // Location evidence is ignored here, since it says nothing about which app owns the item. A
    // family match or a name match is enough to clear the flag, although neither sets
    // hasExactIdentitySignal.
    assessment.sharedTeamOnly = teamSignal && !exactSignal && !familySignal && !nameSignal;
    return assessment;
}

IdentifierMatch MatchEngine::ownershipLevel(const FileURL& url, const AppIdentity& identity,
                                            const std::vector<std::string>& extraCandidates) const {
    return ownershipLevel(PreparedItem(url), PreparedIdentity(identity), foldedAll(extraCandidates));
}

// The extra candidates must arrive folded; the overload above does that for its callers.
IdentifierMatch MatchEngine::ownershipLevel(const PreparedItem& item, const PreparedIdentity& identity,
                                            const std::vector<std::string>& foldedExtraCandidates) const {
    IdentifierMatch best = IdentifierMatch::none;
    // A signing identifier left out as equal to the bundle identifier would match the same.
    for (const std::string* target : {&identity.bundleIdentifier, &identity.signingIdentifier}) {
        if (target->empty()) continue;
        // Carries the best level over both identifiers, so a family match on the bundle identifier
        // can still be raised to exact by the signing identifier.
        best = better(better(bestMatch(item.candidates, *target), bestMatch(foldedExtraCandidates, *target)), best);
        if (best == IdentifierMatch::exact) return best;
    }
    return best;
}

// Compares the whole folded file name with the declared groups, with no prefix or family rule. The
// empty name is refused so that it cannot equal an empty group entry.
bool MatchEngine::declaresGroup(const PreparedIdentity& identity, const PreparedItem& item) {
    if (item.name.empty()) return false;
    return std::find(identity.applicationGroups.begin(), identity.applicationGroups.end(), item.name) !=
           identity.applicationGroups.end();
}

// Makes texts comparable byte by byte: lower case first, then NFC, so that an accented letter
// written as one code point or as a letter plus a mark gives the same bytes.
std::string MatchEngine::folded(std::string_view text) {
    std::string lower = text::lowercased(text);
    // Lower-cased ASCII is still ASCII, which is composed already.
    if (text::isASCII(lower)) return lower;
    return text::nfc(lower);
}

IdentifierMatch MatchEngine::identifierMatch(std::string_view candidate, std::string_view target) {
    return matchFolded(folded(candidate), folded(target));
}

// Skips the folding that identifierMatch does, so texts in mixed case would fail to match here.
IdentifierMatch MatchEngine::foldedIdentifierMatch(std::string_view candidate, std::string_view target) {
    return matchFolded(candidate, target);
}

std::vector<std::string> MatchEngine::identifierCandidates(const FileURL& url) {
    const std::string last = url.lastPathComponent();
    // Only listed extensions are stripped, because identifiers contain dots themselves: removing
    // the last part of "org.example.notes" would leave "org.example".
    const bool strippable = strippableExtensions().contains(text::lowercased(paths::pathExtension(last)));
    // The path "/Library/Caches/org.example.notes/data.cache" gives "data", "data.cache" and then
    // the path's components. The folder "org.example.notes" among them lets a file inside an app's
    // folder match by identifier.
    std::vector<std::string> candidates{strippable ? paths::deletingPathExtension(last) : last, last};
    for (auto& component : paths::pathComponents(url.path)) candidates.push_back(std::move(component));
    return candidates;
}

// Keeps letters and digits only, in lower case, so "Photo Editor 2" becomes "photoeditor2" and
// equals "photo-editor_2". Text made of punctuation alone becomes empty.
std::string MatchEngine::normalized(std::string_view text) {
    // ASCII has no marks and no letters or digits beyond these, and is already composed.
    if (text::isASCII(text)) {
        std::string kept;
        for (const char c : text) {
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) kept.push_back(lower);
        }
        return kept;
    }
    std::u32string kept;
    for (const char32_t scalar : text::scalars(text::lowercased(text))) {
        if (text::isAlphanumeric(scalar)) kept.push_back(scalar);
    }
    // Composed after the filtering, so the result has one form whichever way the input was
    // composed.
    return text::nfc(text::utf8(kept));
}

// Entries must be in lower case and without a dot, because identifierCandidates lower-cases the
// extension before looking it up.
const std::set<std::string>& MatchEngine::strippableExtensions() {
    static const std::set<std::string> extensions = {"plist", "savedstate", "binarycookies", "lockfile", "cache",
                                                     "log",   "sfl",        "sfl2",          "sfl3",     "sfl4"};
    return extensions;
}

// Membership is by listing alone, so a new kind stays outside until it is added. Saved state and
// web data are not in the set, although both count as app-scoped locations in assess.
const std::set<FindingKind>& EvidenceClassifier::safeEligibleKinds() {
    static const std::set<FindingKind> kinds = {FindingKind::application, FindingKind::cache,    FindingKind::preference,
                                                FindingKind::container,   FindingKind::appScript, FindingKind::plugin,
                                                FindingKind::framework};
    return kinds;
}

}  // namespace corvanta
