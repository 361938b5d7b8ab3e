#pragma once

#include "kit/records/StoredEnumeration.h"

namespace corvanta {

// Why one item could not be moved; stored as the case name. The sentence for the user lives in
// the operation, not here.
enum class RemovalFailureReason {
    fullDiskAccess,
    needsAdministrator,
    helperUnreachable,
    itemMissing,
    changedSinceAnalysis,
    other,
};

template <>
struct StoredEnumerationTexts<RemovalFailureReason> {
    static constexpr std::array<std::string_view, 6> texts = {
        "fullDiskAccess", "needsAdministrator", "helperUnreachable", "itemMissing", "changedSinceAnalysis", "other"};
    static constexpr RemovalFailureReason fallback = RemovalFailureReason::other;
};
static_assert(StoredEnumerationTexts<RemovalFailureReason>::texts.size() ==
              static_cast<std::size_t>(RemovalFailureReason::other) + 1);

inline void to_json(Json& json, RemovalFailureReason value) { json = toString(value); }
inline void from_json(const Json& json, RemovalFailureReason& value) {
    value = readStoredEnumeration<RemovalFailureReason>(json);
}

}  // namespace corvanta
