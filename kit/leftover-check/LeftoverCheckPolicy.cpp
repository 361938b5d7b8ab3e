/*
 * Decides when a check is due, compares its findings with the keys reported earlier and words the
 * notification. The caller passes in the stored keys and the current time, and stores the returned
 * key list for the next comparison. Without that, the same findings would count as new again.
 */
#include "kit/leftover-check/LeftoverCheckPolicy.h"

#include <set>

namespace corvanta::LeftoverCheckPolicy {

bool isDue(const std::optional<Date>& lastCheckedAt, Date now, double interval) {
    if (!lastCheckedAt) return true;
    // After the clock is set back, the elapsed time would be negative and no check would be due
    // until the clock caught up.
    if (*lastCheckedAt > now) return true;
    return secondsBetween(*lastCheckedAt, now) >= interval;
}

std::string key(const FileFinding& finding) { return finding.url.standardized().path; }

LeftoverCheckOutcome evaluate(const std::vector<OrphanGroup>& groups,
                              const std::optional<std::vector<std::string>>& reportedKeys) {
    LeftoverCheckOutcome outcome;
    const std::set<std::string> reported =
        reportedKeys ? std::set<std::string>(reportedKeys->begin(), reportedKeys->end()) : std::set<std::string>{};
    std::set<std::string> next = reported;
    for (const auto& group : groups) {
        bool groupIsNew = false;
        for (const auto& finding : group.findings) {
            auto findingKey = key(finding);
            // Compared with the earlier reports and not with the growing set, so one path found in
            // two groups counts twice as new but is stored once.
            if (!reported.contains(findingKey)) {
                ++outcome.newFindingCount;
                groupIsNew = true;
            }
            next.insert(std::move(findingKey));
        }
        if (groupIsNew) ++outcome.newAppCount;
    }
    // A stored but empty list still counts as an earlier report.
    outcome.isFirstReport = !reportedKeys.has_value();
    outcome.nextReportedKeys.assign(next.begin(), next.end());
    return outcome;
}

std::optional<LeftoverCheckNotificationText> notificationText(const LeftoverCheckOutcome& outcome) {
    const auto findings = outcome.newFindingCount;
    const auto apps = outcome.newAppCount;
    if (findings < 1) return std::nullopt;
    // Three later findings from one app read "Found 3 new possible orphans from 1 app that isn't
    // installed."
    std::string body = "Found " + std::to_string(findings) + " ";
    body += outcome.isFirstReport ? "possible orphan" : "new possible orphan";
    if (findings != 1) body += "s";
    body += " from " + std::to_string(apps) + " app";
    if (apps != 1) body += "s";
    body += apps == 1 ? " that isn't" : " that aren't";
    body += " installed.  Click to review ";
    body += findings == 1 ? "it" : "them";
    body += ".  Nothing has been removed.";
    return LeftoverCheckNotificationText{"Leftovers from removed apps", std::move(body)};
}

}  // namespace corvanta::LeftoverCheckPolicy
