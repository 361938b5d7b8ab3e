/*
 * Decides whether one item from a search location is reported as belonging to an app, and how
 * confidently. The location's mode picks an assessment whose evidence, score and exact flag fill a
 * Judgement, and for launchd items evidence from the job definition is merged in. Weak judgements
 * are dropped, then arbitration against the other installed apps may suppress the item or hold it
 * at review. Age, running state and administrator needs are added last, before tierOf turns the
 * result into a tier. The order matters, because each stage reads the score or flags left by the
 * one before.
 */
#include <algorithm>

#include "kit/matching/AnalysisEvidence.h"
#include "kit/analysis/AppAnalyzer.h"
#include "kit/analysis/EvaluationThresholds.h"
#include "kit/records/ItemResourceValues.h"
#include "kit/analysis/RemovalPermission.h"
#include "platform/foundation/Uuid.h"

namespace corvanta {
namespace {

using IdentifierMatch = MatchEngine::IdentifierMatch;
using analysis::cappedSum;
using analysis::makeEvidence;

using evaluation::ageBonusDays;
using evaluation::ageBonusPoints;
using evaluation::minimumScore;
using evaluation::probablyLeftoverScore;
using evaluation::protectedProbablyLeftoverScore;
using evaluation::safeToRemoveScore;

// What the assessment of a location's mode gives the evaluation to continue with.
struct Judgement {
    std::vector<MatchEvidence> evidence;
    std::int64_t score = 0;
    // Lets an item through below minimumScore, and is one of the conditions for safeToRemove.
    bool exact = false;
    // Further owner identifiers for arbitrate, so that other apps can be compared with these as
    // well as with the item.
    std::vector<std::string> extraCandidates;

    // Keeps score and evidence in step. A reason of weight 0 explains the result without adding
    // points.
    void add(MatchEvidence reason) {
        score = cappedSum(score, reason.weight);
        evidence.push_back(std::move(reason));
    }
    bool holdsAny(std::initializer_list<EvidenceKind> kinds) const {
        return std::any_of(evidence.begin(), evidence.end(), [&](const MatchEvidence& reason) {
            return std::find(kinds.begin(), kinds.end(), reason.kind) != kinds.end();
        });
    }
};

// Turns a match into a number so that arbitrate can compare two claims with > and ==.
int rankOf(IdentifierMatch match) {
    switch (match) {
    case IdentifierMatch::exact: return 2;
    case IdentifierMatch::family: return 1;
    case IdentifierMatch::none: return 0;
    }
    return 0;
}

bool isLaunchdKind(FindingKind kind) { return kind == FindingKind::launchAgent || kind == FindingKind::launchDaemon; }

// In a system folder a launchd item keeps only what names it and where it lies.
void keepProtectedLaunchdEvidence(Judgement& judgement) {
    std::erase_if(judgement.evidence, [](const MatchEvidence& reason) {
        return reason.kind != EvidenceKind::bundleIdentifier && reason.kind != EvidenceKind::signingIdentifier &&
               reason.kind != EvidenceKind::location;
    });
    // A capped total cannot be corrected by subtraction, so the score is rebuilt from the reasons
    // that remain. The exact flag stays as the assessment set it.
    judgement.score = 0;
    for (const auto& reason : judgement.evidence) judgement.score = cappedSum(judgement.score, reason.weight);
}

// Uses the owner recorded in the container's metadata in two ways: as a candidate for arbitration
// whenever there is one, and as evidence if no identifier or related component has been found yet.
void addContainerOwnerEvidence(Judgement& judgement, const FileURL& item, const AppIdentity& identity) {
    const auto owner = AppAnalyzer::containerRecordedOwner(item);
    if (!owner) return;
    // Set before the early return below, so that another app can claim the container by its
    // recorded owner even when this app has already matched.
    judgement.extraCandidates = {*owner};
    // Without this check the same identifier could score twice, once from the item and once from
    // its metadata.
    if (judgement.holdsAny({EvidenceKind::bundleIdentifier, EvidenceKind::signingIdentifier,
                            EvidenceKind::relatedComponent}))
        return;
    switch (AppAnalyzer::bestOwnerMatch(*owner, identity)) {
    case IdentifierMatch::exact:
        judgement.add(makeEvidence(EvidenceKind::bundleIdentifier,
                                   "This container's recorded owner (its containermanagerd metadata identifier " + *owner +
                                       ") is exactly this app's identifier.",
                                   70));
        judgement.exact = true;
        break;
    // A family owner adds 55 points but leaves exact alone, so it cannot by itself lead to
    // safeToRemove.
    case IdentifierMatch::family:
        judgement.add(makeEvidence(EvidenceKind::relatedComponent,
                                   "This container's recorded owner " + *owner +
                                       " belongs to this app's identifier family - a helper or component.",
                                   55));
        break;
    case IdentifierMatch::none:
        break;
    }
}

// The first rule that holds picks the tier: a running app comes before everything, then a
// protected location, then the exact match, then the score alone.
FindingConfidence tierOf(const AppAnalyzer::SearchLocation& location, bool running, bool exact, std::int64_t score,
                         bool capReview) {
    FindingConfidence tier = FindingConfidence::review;
    if (running) {
        tier = FindingConfidence::inUse;
    } else if (location.isProtected) {
        // Protected items have a threshold of their own and stop at probablyLeftover; an exact
        // match does not lift them further.
        tier = score >= protectedProbablyLeftoverScore ? FindingConfidence::probablyLeftover : FindingConfidence::review;
    } else if (exact && score >= safeToRemoveScore && EvidenceClassifier::safeEligibleKinds().contains(location.kind)) {
        tier = FindingConfidence::safeToRemove;
    } else if (score >= probablyLeftoverScore) {
        // Also tested for an exact match whose kind is not eligible for safeToRemove, and for a
        // high score without an exact match.
        tier = FindingConfidence::probablyLeftover;
    }
    // The cap lowers just these two tiers, so a running app's item stays inUse even when its
    // ownership is contested.
    if (capReview && (tier == FindingConfidence::safeToRemove || tier == FindingConfidence::probablyLeftover))
        tier = FindingConfidence::review;
    return tier;
}

std::vector<MatchEngine::PreparedIdentity> preparedAll(const std::vector<AppIdentity>& identities) {
    // The iterator pair converts the identities one by one and keeps their order.
    return {identities.begin(), identities.end()};
}

}  // namespace

std::optional<FileFinding> AppAnalyzer::evaluate(const FileURL& item, const SearchLocation& location,
                                                 const AppIdentity& identity, const FileURL& appURL, bool running,
                                                 const std::vector<AppIdentity>& coInstalled,
                                                 const std::vector<SystemExtensionRecord>& catalog) const {
    // Prepares this app and every co-installed app again on each call, so a loop over many items
    // is better served by preparing them once and calling the overload below.
    return evaluate(item, location, MatchEngine::PreparedIdentity(identity), appURL, running, preparedAll(coInstalled),
                    catalog);
}

// Gives nothing when the mode's assessment rejects the item, when the score is too low without an
// exact match, or when arbitration suppresses it. A running app or a need for an administrator
// does not drop the item; these show in the tier or the evidence.
std::optional<FileFinding> AppAnalyzer::evaluate(const FileURL& item, const SearchLocation& location,
                                                 const MatchEngine::PreparedIdentity& prepared, const FileURL& appURL,
                                                 bool running,
                                                 const std::vector<MatchEngine::PreparedIdentity>& coInstalled,
                                                 const std::vector<SystemExtensionRecord>& catalog) const {
    const AppIdentity& identity = *prepared.identity;
    // Filled early in the identifier and group modes, which match on it. The other modes leave it
    // empty until arbitration, so an item they reject is not prepared at all.
    std::optional<MatchEngine::PreparedItem> preparedItem;
    Judgement judgement;
    switch (location.mode) {
    case MatchMode::plugin: {
        auto assessment =
            pluginAssessment(item, identity, location.kind == FindingKind::framework ? "framework" : "plug-in");
        if (!assessment) return std::nullopt;
        // The ownerID goes along as a candidate, so that another app matching it can contest the
        // item in arbitrate.
        judgement = {std::move(assessment->evidence), assessment->score, assessment->exact, {assessment->ownerID}};
        break;
    }
    case MatchMode::byHost:
    case MatchMode::recentDocuments: {
        auto assessment = location.mode == MatchMode::byHost ? byHostAssessment(item, identity)
                                                             : recentDocumentsAssessment(item, identity);
        if (!assessment) return std::nullopt;
        judgement = {std::move(assessment->evidence), assessment->score, assessment->exact, {}};
        break;
    }
    case MatchMode::systemExtension: {
        auto assessment = systemExtensionAssessment(item, identity, appURL, catalog);
        if (!assessment) return std::nullopt;
        judgement = {std::move(assessment->evidence), assessment->score, assessment->exact,
                     std::move(assessment->arbitrationOwners)};
        break;
    }
    case MatchMode::identifier:
    case MatchMode::groupContainer: {
        preparedItem.emplace(item);
        // This assessment has no empty result, unlike those of the other modes; a poor match is
        // turned away by the minimum score check further down.
        auto assessment = matchEngine.assess(*preparedItem, prepared, location.kind);
        judgement = {std::move(assessment.evidence), assessment.score, assessment.hasExactIdentitySignal, {}};
        // The entitlement sets exact, so a declared group passes the minimum score check whatever
        // the names contributed.
        if (location.mode == MatchMode::groupContainer && MatchEngine::declaresGroup(prepared, *preparedItem)) {
            judgement.add(makeEvidence(EvidenceKind::applicationGroup,
                                       "The app declares this group container in its application-groups entitlement.", 70));
            judgement.exact = true;
        }
        if (location.kind == FindingKind::container) addContainerOwnerEvidence(judgement, item, identity);
        break;
    }
    }

    if (isLaunchdKind(location.kind)) {
        // Must run before launchEvidence is added: those reasons are of kind launchDefinition,
        // which the filter would erase.
        if (location.isProtected) keepProtectedLaunchdEvidence(judgement);
        for (auto& reason : launchEvidence(item, identity, appURL, location.isProtected)) judgement.add(std::move(reason));
    }

    // An exact match passes with any score. The age points come later, so age cannot carry a weak
    // item over this minimum.
    if (judgement.score < minimumScore && !judgement.exact) return std::nullopt;

    const bool groupContainer = location.kind == FindingKind::groupContainer;
    // Apps of one developer share a team identifier, so a group container tied to this app by
    // nothing else may belong to a sibling app. arbitrate holds such an item at review.
    const bool teamOnly = groupContainer &&
                          !judgement.holdsAny({EvidenceKind::bundleIdentifier, EvidenceKind::signingIdentifier,
                                               EvidenceKind::relatedComponent, EvidenceKind::applicationGroup,
                                               EvidenceKind::pluginOwnership}) &&
                          judgement.holdsAny({EvidenceKind::teamIdentifier});
    if (!preparedItem) preparedItem.emplace(item);
    const Arbitration arbitration =
        arbitrate(*preparedItem, prepared, coInstalled, teamOnly, judgement.extraCandidates, groupContainer);
    // Tested before capReview because different apps can set both flags, and suppression wins.
    if (arbitration.suppress) return std::nullopt;
    if (arbitration.capReview)
        judgement.add(makeEvidence(EvidenceKind::sharedOwnership,
                                   "Another installed app also matches this item, so it is held at Review only.", 0));

    // Read after the rejections above, so that dropped items cost no lookup here.
    const auto values = ItemResourceValues::read(item);
    if (values.modificationDate) {
        const std::int64_t days = wholeDaysBetween(*values.modificationDate, std::chrono::system_clock::now());
        // Applies from exactly ageBonusDays on. The points are in the score before tierOf runs, so
        // they can lift an item over a tier's threshold.
        if (days >= ageBonusDays)
            judgement.add(makeEvidence(EvidenceKind::modificationAge,
                                       "Not modified for about " + std::to_string(days) +
                                           " days; age is supporting evidence only.",
                                       ageBonusPoints));
    }
    // Weight 0, because the running state reaches the tier through tierOf's own parameter and not
    // through the score.
    if (running)
        judgement.add(makeEvidence(EvidenceKind::runningProcess,
                                   "The application is currently running, so removal is blocked.", 0));
    // A protected daemon or helper gets this message without asking RemovalPermission, and the
    // else keeps the two administrator messages from appearing together. System extensions get
    // neither.
    if (location.isProtected && (location.kind == FindingKind::launchDaemon || location.kind == FindingKind::helper)) {
        judgement.add(makeEvidence(EvidenceKind::requiresAdministrator,
                                   "This is a system-level component. macOS requires an administrator to remove it, so "
                                   "it is shown for review only and cannot be selected here.",
                                   0));
    } else if (location.kind != FindingKind::systemExtension && RemovalPermission::requiresAdministrator(item)) {
        judgement.add(makeEvidence(EvidenceKind::requiresAdministrator,
                                   "macOS needs an administrator to remove this item. It will be moved to the Trash "
                                   "(recoverable) after you approve the administrator prompt.",
                                   0));
    }

    const FindingConfidence tier = tierOf(location, running, judgement.exact, judgement.score, arbitration.capReview);
    return FileFinding(makeUuidString(), item, location.kind, tier, judgement.score, std::move(judgement.evidence),
                       values.byteCount(), values.modificationDate, location.isProtected, std::nullopt,
                       DiskIdentity::current(item));
}

AppAnalyzer::Arbitration AppAnalyzer::arbitrate(const FileURL& item, const AppIdentity& identity,
                                                 const std::vector<AppIdentity>& coInstalled, bool teamOnly,
                                                 const std::vector<std::string>& extraCandidates,
                                                 bool groupContainer) const {
    // Prepares all identities on each call, as the plain evaluate overload does.
    return arbitrate(MatchEngine::PreparedItem(item), MatchEngine::PreparedIdentity(identity), preparedAll(coInstalled),
                     teamOnly, extraCandidates, groupContainer);
}

// Compares this app's claim on the item with that of each other app. Flags are only ever set in
// the loop, so the order of coInstalled does not change the result.
AppAnalyzer::Arbitration AppAnalyzer::arbitrate(const MatchEngine::PreparedItem& item,
                                                 const MatchEngine::PreparedIdentity& identity,
                                                 const std::vector<MatchEngine::PreparedIdentity>& coInstalled,
                                                 bool teamOnly, const std::vector<std::string>& extraCandidates,
                                                 bool groupContainer) const {
    std::vector<std::string> extra;
    // Folded once here rather than again for each app in the loop.
    for (const auto& candidate : extraCandidates) extra.push_back(MatchEngine::folded(candidate));
    int ownRank = rankOf(matchEngine.ownershipLevel(item, identity, extra));
    // A declared group ranks as an exact claim, even if the identifiers match less closely or not
    // at all.
    if (groupContainer && MatchEngine::declaresGroup(identity, item)) ownRank = 2;

    Arbitration result;
    for (const auto& other : coInstalled) {
        // Another app's declaration suppresses the item even when this app declares the group too,
        // so a group shared by two installed apps is reported for neither.
        if (groupContainer && MatchEngine::declaresGroup(other, item)) {
            result.suppress = true;
            continue;
        }
        const int otherRank = rankOf(matchEngine.ownershipLevel(item, other, extra));
        if (otherRank == 0) continue;
        // A stronger claim or a second exact one suppresses, and two family claims cap. With own
        // rank 1, another app at 2 suppresses and one at 1 caps; with own rank 2, another at 1
        // changes nothing.
        if (otherRank > ownRank || (otherRank == ownRank && otherRank == 2)) result.suppress = true;
        else if (otherRank == ownRank && otherRank == 1) result.capReview = true;
    }
    // Holds even when coInstalled is empty, since a sibling app need not be installed for the
    // doubt to exist.
    if (teamOnly) result.capReview = true;
    return result;
}

}  // namespace corvanta
