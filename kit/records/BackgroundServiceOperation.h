#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Json.h"

namespace corvanta {

// The outcome of pausing one launchd job before a removal; identified by `id`.
struct BackgroundServiceOperation {
    std::string id{};  // upper-case UUID
    std::string serviceIdentifier{};  // the job label
    bool wasRegistered = false;     // the job was loaded when checked
    bool paused = false;            // the job was stopped
    std::optional<std::string> errorDescription{};

    friend bool operator==(const BackgroundServiceOperation&, const BackgroundServiceOperation&) = default;
};

void to_json(Json& json, const BackgroundServiceOperation& operation);
void from_json(const Json& json, BackgroundServiceOperation& operation);

}  // namespace corvanta
