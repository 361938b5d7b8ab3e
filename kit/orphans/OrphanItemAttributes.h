#pragma once

#include <cstdint>
#include <optional>

#include "kit/records/DiskIdentity.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileURL.h"

namespace corvanta {

// The size and date facts of one item that the orphan scan records, read without following a
// final link. Folders have no sizes, as the platform reports none for them.
struct OrphanItemAttributes {
    std::optional<std::int64_t> totalFileAllocatedSize{};
    std::optional<std::int64_t> fileSize{};
    std::optional<Date> contentModificationDate{};
    bool isDirectory = false;
    // Taken from the same lstat, so a finding needs no second look at the item.
    std::optional<DiskIdentity> diskIdentity{};

    // All unknown when the item cannot be examined.
    static OrphanItemAttributes read(const std::string& path);

    // The allocated size, else the file size, else none.
    std::optional<std::int64_t> byteCount() const {
        return totalFileAllocatedSize ? totalFileAllocatedSize : fileSize;
    }
};

}  // namespace corvanta
