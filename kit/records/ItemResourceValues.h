#pragma once

#include <cstdint>
#include <optional>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// The size and date facts of one item, read in one request without following a final link. A
// folder has no sizes, as the platform reports none for folders.
struct ItemResourceValues {
    std::optional<std::int64_t> fileSize;
    std::optional<Date> modificationDate;
    std::optional<std::int64_t> totalAllocatedSize;

    // All three absent when the item cannot be examined.
    static ItemResourceValues read(const FileURL& url);

    // The allocated size when known, else the file size.
    std::optional<std::int64_t> byteCount() const { return totalAllocatedSize ? totalAllocatedSize : fileSize; }
};

// The number of whole days from `from` to `to` on the local calendar (negative when `to` is earlier).
std::int64_t wholeDaysBetween(Date from, Date to);

}  // namespace corvanta
