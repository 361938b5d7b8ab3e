#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/common/Calendar.h"
#include "kit/trash/TrashCategorizer.h"
#include "kit/trash/TriageLane.h"
#include "kit/trash/TriageReasons.h"
#include "platform/foundation/Date.h"

namespace corvanta {

// The lane of one Trash item and why.
struct TriageResult {
    int score = 0;  // hundredths, clamped to 0…100
    TriageLane lane = TriageLane::review;
    TriageReasons reasons;
    std::string_view kindLabel;   // the kind table's
    std::string_view kindSymbol;  // the kind table's

    friend bool operator==(const TriageResult&, const TriageResult&) = default;
};

// Scores a Trash item from its kind, where it came from and how long it has been in the Trash.
// Scores are kept in hundredths so that thresholds compare exactly.
struct ConfidenceScorer {
    static constexpr int safeToPurgeFrom = 66;
    static constexpr int likelyWantedUpTo = 40;

    // "Documents", "Desktop", "Pictures", "Movies", "Music" for those home folders or anything inside them;
    // "your Home folder" for the home folder itself; absent otherwise.
    static std::optional<std::string> preciousLabel(const std::string& folder, const std::string& home);
    static std::string trimTrailingSlash(std::string path);
    static TriageResult triage(TrashCategory category, std::optional<std::string_view> originalParent,
                               std::optional<Date> dateTrashed, Date now, const std::string& home,
                               const Calendar& calendar);
    // The same from the whole days between the starts of the day trashed and of today (absent without
    // a date trashed), for a caller that counts them for many items at once.
    static TriageResult triage(TrashCategory category, std::optional<std::string_view> originalParent,
                               std::optional<std::int64_t> daysInTrash, const std::string& home);
};

}  // namespace corvanta
