#pragma once

#include <optional>
#include <string>

#include "kit/records/RemovalFailureReason.h"
#include "platform/foundation/FileURL.h"
#include "platform/foundation/Json.h"

namespace corvanta {

// The outcome of moving one item to the Trash, or of refusing to; identified by `id`.
struct TrashOperation {
    std::string id{};  // upper-case UUID
    FileURL originalURL{};
    std::optional<FileURL> trashedURL{};  // absent when nothing was moved or the place is unknown
    bool succeeded = false;
    std::optional<std::string> errorDescription{};  // the sentence for the user on failure
    std::optional<RemovalFailureReason> failureReason{};

    friend bool operator==(const TrashOperation&, const TrashOperation&) = default;
};

void to_json(Json& json, const TrashOperation& operation);
void from_json(const Json& json, TrashOperation& operation);

}  // namespace corvanta
