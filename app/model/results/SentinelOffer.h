#pragma once

#include <optional>
#include <string>

#include "platform/foundation/FileURL.h"

namespace corvanta {

// An offer to review an application that was just dragged to the Trash; identified by `id`.
struct SentinelOffer {
    std::string id{};       // upper-case UUID, new for every offer
    std::string appName{};  // the bundle's file name without its extension
    FileURL appURL{};       // where the bundle lies now, inside the Trash
    std::optional<std::string> bundleIdentifier{};

    friend bool operator==(const SentinelOffer&, const SentinelOffer&) = default;
};

}  // namespace corvanta
