#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/records/FileFinding.h"
#include "kit/orphans/OrphanGroup.h"
#include "platform/foundation/Date.h"

namespace corvanta {

// What one weekly check found compared with what was reported before.
struct LeftoverCheckOutcome {
    std::int64_t newFindingCount = 0;  // findings whose key was not reported before
    std::int64_t newAppCount = 0;      // groups with at least one such finding
    bool isFirstReport = false;        // no keys had ever been stored
    std::vector<std::string> nextReportedKeys{};  // sorted ascending

    friend bool operator==(const LeftoverCheckOutcome&, const LeftoverCheckOutcome&) = default;
};

struct LeftoverCheckNotificationText {
    std::string title{};
    std::string body{};

    friend bool operator==(const LeftoverCheckNotificationText&, const LeftoverCheckNotificationText&) = default;
};

// When the weekly check is due, how findings are recognised across runs, and what it tells the
// user. Pure functions.
namespace LeftoverCheckPolicy {

inline constexpr double interval = 604800;  // seven days, in seconds

// Due when never checked, when the last check lies in the future, or when `interval` seconds or
// more have passed.
bool isDue(const std::optional<Date>& lastCheckedAt, Date now, double interval = LeftoverCheckPolicy::interval);
// The finding's standardized path: no case folding, links left unresolved.
std::string key(const FileFinding& finding);
// Counts the findings and groups not yet reported; keys of orphans that went away stay reported.
LeftoverCheckOutcome evaluate(const std::vector<OrphanGroup>& groups,
                              const std::optional<std::vector<std::string>>& reportedKeys);
// None when nothing is new.
std::optional<LeftoverCheckNotificationText> notificationText(const LeftoverCheckOutcome& outcome);

}  // namespace LeftoverCheckPolicy

}  // namespace corvanta
