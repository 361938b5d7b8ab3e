#pragma once

#include "app/views/design/tokens/CVColors.h"
#include "kit/records/FindingConfidence.h"

#include <string>

namespace corvanta {

// What the badge of a confidence tier shows: its word, symbol, tint and the explanation as tooltip.
struct ConfidenceBadgeLook {
    std::string text;
    std::string symbol;
    AppearanceColor tint;
    std::string help;
    friend bool operator==(const ConfidenceBadgeLook&, const ConfidenceBadgeLook&) = default;
};

ConfidenceBadgeLook confidenceBadgeLook(FindingConfidence confidence);

}  // namespace corvanta
