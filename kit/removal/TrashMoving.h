#pragma once

#include <optional>
#include <string>

#include "platform/foundation/FileURL.h"
#include "platform/foundation/Result.h"

namespace corvanta {

// Why the platform could not move an item to the Trash, as a sentence for the user.
struct TrashMoveError {
    std::string description;
    friend bool operator==(const TrashMoveError&, const TrashMoveError&) = default;
};

// Moves one item to the Trash. Answers the item's URL inside the Trash when the mover knows it.
// Implementations may be called from any thread.
class TrashMoving {
public:
    virtual ~TrashMoving() = default;
    virtual Result<std::optional<FileURL>, TrashMoveError> moveToTrash(const FileURL& url) const = 0;
};

}  // namespace corvanta
