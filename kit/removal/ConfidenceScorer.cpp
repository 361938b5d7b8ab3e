/*
 * Scores one trashed item from 0 to 100 and turns the score into a lane, higher meaning safer to
 * purge. The category supplies the starting score; the folder the item came from and the days
 * since it was trashed then shift it by a fixed step, each shift adding a reason. An unknown
 * folder or date leaves the score as it is. Nothing is kept between calls.
 */
#include "kit/removal/ConfidenceScorer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace corvanta {
namespace {

constexpr int adjustment = 20;
constexpr std::int64_t monthInDays = 30;

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> preciousFolders = {{
    {"/Documents", "Documents"},
    {"/Desktop", "Desktop"},
    {"/Pictures", "Pictures"},
    {"/Movies", "Movies"},
    {"/Music", "Music"},
}};

// The text without trailing slashes, keeping a lone "/" (as trimTrailingSlash does).
std::string_view trimmedTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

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
    // Compared in place: the Trash manager asks this for every item.
    const std::string_view homePath = trimmedTrailingSlashes(home);
    const std::string_view path = trimmedTrailingSlashes(folder);
    if (path == homePath) return "your Home folder";
    // This is a bare prefix test, so with home /home/u the folder /home/u2/Documents passes too;
    // its rest, 2/Documents, then matches no suffix, as each of those begins with a slash.
    if (!path.starts_with(homePath)) return std::nullopt;
    const std::string_view rest = path.substr(homePath.size());
    for (const auto& [suffix, label] : preciousFolders) {
        // The index stays in range: a rest that starts with the suffix but differs from it is
        // longer. The slash keeps /Documents2 from counting as Documents.
        if (rest == suffix || (rest.starts_with(suffix) && rest[suffix.size()] == '/')) return std::string(label);
    }
    return std::nullopt;
}

TriageResult ConfidenceScorer::triage(TrashCategory category, const std::optional<std::string>& originalParent,
                                      std::optional<Date> dateTrashed, Date now, const std::string& home,
                                      const Calendar& calendar) {
    const TrashKind& kind = trashKind(category);
    int score = kind.baseScore;
    std::vector<std::string> reasons;
    if (kind.reason) reasons.push_back(*kind.reason);

    if (originalParent) {
        if (const auto label = preciousLabel(*originalParent, home)) {
            score -= adjustment;
            reasons.push_back("From " + *label);
        }
    }
    if (dateTrashed) {
        // A trash date later than now counts as today. Days 2 to 29 change nothing and give no
        // reason.
        const std::int64_t days = std::max<std::int64_t>(0, calendar.daysBetweenStartsOfDays(*dateTrashed, now));
        if (days == 0) {
            score -= adjustment;
            reasons.emplace_back("Trashed today");
        } else if (days == 1) {
            score -= adjustment;
            reasons.emplace_back("Trashed yesterday");
        } else if (days >= monthInDays) {
            score += adjustment;
            reasons.emplace_back("Trashed over a month ago");
        }
    }
    // A base of 90 trashed 40 days ago reaches 110 and is held at 100.
    score = std::clamp(score, 0, 100);
    // Drops the latest reasons first, the date before the folder; their effect on the score stays.
    if (reasons.size() > maximumReasons) reasons.resize(maximumReasons);
    return {score, laneFor(score), std::move(reasons), kind.label, kind.symbol};
}

}  // namespace corvanta
