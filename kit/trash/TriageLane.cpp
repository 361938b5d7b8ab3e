/*
 * Maps each lane to a raw text and a label, and finds a lane from its raw text by searching that
 * same mapping.
 */
#include "kit/trash/TriageLane.h"

namespace corvanta::triage_lane {

std::string rawValue(TriageLane lane) {
    switch (lane) {
        case TriageLane::safeToPurge: return "safeToPurge";
        case TriageLane::review: return "review";
        case TriageLane::likelyWanted: return "likelyWanted";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return "review";
}

std::string label(TriageLane lane) {
    switch (lane) {
        case TriageLane::safeToPurge: return "Safe to purge";
        case TriageLane::review: return "Review";
        case TriageLane::likelyWanted: return "Keep?";
    }
    return "Review";
}

std::optional<TriageLane> fromRawValue(std::string_view raw) {
    // Comparing against rawValue's own output keeps both directions in step; the match is
    // case-sensitive, so "Review" gives nothing.
    for (const TriageLane lane : allCases)
        if (rawValue(lane) == raw) return lane;
    return std::nullopt;
}

}  // namespace corvanta::triage_lane
