/*
 * Builds the advice text for one group of orphan findings. The findings are first counted by
 * confidence, and the counts that are not zero form the headline. The list of points then draws on
 * two separate facts: those same counts, and whether protected findings of certain kinds are
 * present. Points are stored in the order they are pushed, so moving a block changes the order in
 * the result.
 */
#include "kit/orphans/OrphanGuidance.h"

#include <algorithm>

namespace corvanta::OrphanGuidance {
namespace {

// Kind and protection must hold for the same finding: an unprotected system extension beside a
// protected item of another kind does not count.
bool hasProtected(const std::vector<FileFinding>& findings, FindingKind kind) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const FileFinding& f) { return f.kind == kind && f.isProtectedLocation; });
}

}  // namespace

OrphanGuidanceSummary summary(const std::vector<FileFinding>& findings) {
    OrphanGuidanceSummary result;
    for (const auto& finding : findings) {
        // A finding with any other confidence raises no counter, so the three counts can add up to
        // less than the number of findings.
        if (finding.confidence == FindingConfidence::probablyLeftover) ++result.probablyLeftover;
        if (finding.confidence == FindingConfidence::review) ++result.review;
        if (finding.confidence == FindingConfidence::inUse) ++result.inUse;
    }

    std::vector<std::string> parts;
    if (result.probablyLeftover > 0) parts.push_back(std::to_string(result.probablyLeftover) + " likely safe to remove");
    if (result.review > 0) parts.push_back(std::to_string(result.review) + " to review");
    if (result.inUse > 0) parts.push_back(std::to_string(result.inUse) + " in use");
    // The separator depends on whether the headline is still empty, so two probable leftovers and
    // one item to review give "2 likely safe to remove · 1 to review", with no dot at either end.
    for (const auto& part : parts) result.headline += (result.headline.empty() ? "" : " \u00B7 ") + part;
    if (parts.empty()) result.headline = "Nothing removable in this group.";

    auto& points = result.points;
    points.push_back(
        "No installed app claims these items, so none are marked fully Safe - the apps that owned them are no longer "
        "installed.");
    if (result.probablyLeftover > 0)
        points.push_back(
            "\"Probably Leftover\" means strong evidence it belonged to a removed app - usually fine to remove.");
    if (result.review > 0)
        points.push_back(
            "\"Review\" means less certain. Expand a row to read the evidence first; if unsure, leave it.");
    if (result.inUse > 0)
        points.push_back("\"In Use\" items can't be selected until the related process quits.");
    if (hasProtected(findings, FindingKind::systemExtension))
        points.push_back(
            "Some items (like system extensions) are shown for review only; they are managed by macOS and cannot be "
            "moved to the Trash. Expand the row for how to turn them off in System Settings.");
    if (hasProtected(findings, FindingKind::backgroundItem))
        points.push_back(
            "Some rows are leftover background items (login items or launch agents) whose app is gone. They are "
            "launchd registrations, not files, so they are shown for review only and are not moved to the Trash. "
            "Expand a row to see what turning it off does.");
    if (hasProtected(findings, FindingKind::backgroundRegistration))
        points.push_back(
            "Some rows are stale records that macOS still keeps for apps or components that are no longer installed.  "
            "Corvanta shows these for review and does not alter macOS's private database.  Visible entries can be "
            "reviewed in System Settings > General > Login Items & Extensions.");
    // std::all_of is true for an empty list, so the emptiness test keeps an empty group from
    // counting as fully protected. A single unprotected finding is enough for the Trash point to
    // appear.
    const bool allProtected = !findings.empty() && std::all_of(findings.begin(), findings.end(), [](const FileFinding& f) {
        return f.isProtectedLocation;
    });
    if (!allProtected)
        points.push_back(
            "Everything you remove moves to the Trash and stays recoverable - nothing is deleted outright.");
    return result;
}

}  // namespace corvanta::OrphanGuidance
