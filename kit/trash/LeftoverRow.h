#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/trash/SharedText.h"
#include "kit/trash/TriageLane.h"
#include "kit/trash/TriageReasons.h"
#include "platform/foundation/Date.h"

namespace corvanta {

// One row of the Trash manager, identified by its path. A scan's rows hold their names and paths in
// buffers shared by the items of each Trash folder.
struct LeftoverRow {
    SharedSlice name{};
    SharedSlice path{};
    // Fixed texts (the kind table's, or literals), so that they need not be copied into every row.
    std::string_view kindSymbol{};
    std::string_view kindLabel{};
    std::optional<std::int64_t> sizeBytes{};
    bool isDirectory = false;
    std::optional<Date> dateTrashed{};
    std::optional<SharedText> originalLocation{};  // the folder it was trashed from, when known and outside the Trash
    bool isRootOwned = false;
    TriageLane triageLane = TriageLane::review;
    TriageReasons triageReasons{};

    // The path, so that a large Trash does not hold each path twice.
    std::string_view id() const { return path; }

    friend bool operator==(const LeftoverRow&, const LeftoverRow&) = default;
};

// The rows of one or all Trash folders.
struct LeftoversResult {
    std::vector<LeftoverRow> rows;

    bool isEmpty() const { return rows.empty(); }
    std::size_t totalTrashItems() const { return rows.size(); }
    std::size_t rootOwnedCount() const;
    // Known, positive sizes only.
    std::int64_t totalBytes() const;

    friend bool operator==(const LeftoversResult&, const LeftoversResult&) = default;
};

// What the Trash manager knows: nothing yet, the rows, or that the home Trash could not be read.
struct LeftoversScanState {
    enum class Kind { notScanned, scanned, accessDenied };

    Kind kind = Kind::notScanned;
    LeftoversResult result;  // only for scanned

    static LeftoversScanState notScanned() { return {}; }
    static LeftoversScanState scanned(LeftoversResult result) { return {Kind::scanned, std::move(result)}; }
    static LeftoversScanState accessDenied() { return {Kind::accessDenied, {}}; }

    friend bool operator==(const LeftoversScanState&, const LeftoversScanState&) = default;
};

}  // namespace corvanta
