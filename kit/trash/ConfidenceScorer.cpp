/*
 * Rates how likely a trashed item can be purged, as a score that picks a lane. triage starts from
 * the base score of the item's kind, lowers it for a precious origin, shifts it by the time spent
 * in the Trash, clamps it and passes it to laneFor. Each step that applies also appends its
 * reason, so the reasons come in the order kind, origin, age. The overload with dates only counts
 * the days and hands over to the other one.
 */
#include "kit/trash/ConfidenceScorer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvanta {
namespace {

constexpr int adjustment = 20;
constexpr std::int64_t monthInDays = 30;

struct PreciousFolder {
    std::string_view suffix;  // after the home folder
    std::string_view label;
    std::string_view reason;
};

// Kept out of the table because its empty suffix would match every folder below home, while only
// the home folder itself should count.
constexpr PreciousFolder homeItself{"", "your Home folder", "From your Home folder"};
constexpr std::array<PreciousFolder, 5> preciousFolders = {{
    {"/Documents", "Documents", "From Documents"},
    {"/Desktop", "Desktop", "From Desktop"},
    {"/Pictures", "Pictures", "From Pictures"},
    {"/Movies", "Movies", "From Movies"},
    {"/Music", "Music", "From Music"},
}};

// The text without trailing slashes, keeping a lone "/" (as trimTrailingSlash does).
std::string_view trimmedTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

// The precious folder that `folder` is or lies in; none when it is not one.
const PreciousFolder* preciousFolder(std::string_view folder, std::string_view home) {
    // Compared in place: the Trash manager asks this for every item.
    const std::string_view homePath = trimmedTrailingSlashes(home);
    const std::string_view path = trimmedTrailingSlashes(folder);
    if (path == homePath) return &homeItself;
    // This may let a sibling through, such as "/Users/anna" for the home "/Users/ann", but the
    // rest is then "a", which matches no suffix since they all start with a slash.
    if (!path.starts_with(homePath)) return nullptr;
    const std::string_view rest = path.substr(homePath.size());
    for (const auto& precious : preciousFolders) {
        const std::string_view suffix = precious.suffix;
        // The index is valid because an equal rest was accepted just before, so here it is longer
        // than the suffix. The slash keeps "/Documents2" from counting as Documents.
        if (rest == suffix || (rest.starts_with(suffix) && rest[suffix.size()] == '/')) return &precious;
    }
    return nullptr;
}

// With the limits 66 and 40, scores from 41 to 65 go to review.
TriageLane laneFor(int score) {
    if (score >= ConfidenceScorer::safeToPurgeFrom) return TriageLane::safeToPurge;
    if (score <= ConfidenceScorer::likelyWantedUpTo) return TriageLane::likelyWanted;
    return TriageLane::review;
}

}  // namespace

std::string ConfidenceScorer::trimTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::optional<std::string> ConfidenceScorer::preciousLabel(const std::string& folder, const std::string& home) {
    const PreciousFolder* precious = preciousFolder(folder, home);
    if (precious == nullptr) return std::nullopt;
    return std::string(precious->label);
}

TriageResult ConfidenceScorer::triage(TrashCategory category, std::optional<std::string_view> originalParent,
                                      std::optional<Date> dateTrashed, Date now, const std::string& home,
                                      const Calendar& calendar) {
    // Without a date the count stays absent, and the age then neither changes the score nor adds a
    // reason.
    const auto days = dateTrashed ? std::optional(calendar.daysBetweenStartsOfDays(*dateTrashed, now)) : std::nullopt;
    return triage(category, originalParent, days, home);
}

TriageResult ConfidenceScorer::triage(TrashCategory category, std::optional<std::string_view> originalParent,
                                      std::optional<std::int64_t> daysInTrash, const std::string& home) {
    const TrashKind& kind = trashKind(category);
    int score = kind.baseScore;
    TriageReasons reasons;
    if (kind.reason) reasons.append(*kind.reason);

    if (originalParent) {
        if (const PreciousFolder* precious = preciousFolder(*originalParent, home)) {
            // A base of 50 from Documents, trashed today, drops to 30 and then to 10, which is
            // likelyWanted; trashed 30 days ago it returns to 50, which is review.
            score -= adjustment;
            reasons.append(precious->reason);
        }
    }
    if (daysInTrash) {
        // A trash date later than now gives a negative count, which is treated as today.
        const std::int64_t days = std::max<std::int64_t>(0, *daysInTrash);
        if (days == 0) {
            score -= adjustment;
            reasons.append("Trashed today");
        } else if (days == 1) {
            score -= adjustment;
            // From 2 to 29 days the age changes nothing.
            reasons.append("Trashed yesterday");
        } else if (days >= monthInDays) {
            score += adjustment;
            reasons.append("Trashed over a month ago");
        }
    }
    // Clamped only after all adjustments, so a passing value below 0 or above 100 still counts in
    // full towards the sum.
    score = std::clamp(score, 0, 100);
    return {score, laneFor(score), std::move(reasons), kind.label, kind.symbol};
}

}  // namespace corvanta
