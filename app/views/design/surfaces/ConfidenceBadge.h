#pragma once

#include "app/views/design/surfaces/CVBadge.h"
#include "kit/records/FindingConfidence.h"

namespace corvanta {

// The tinted badge of a confidence tier, its explanation as the tooltip.
class ConfidenceBadge : public CVBadge {
    Q_OBJECT
public:
    explicit ConfidenceBadge(FindingConfidence confidence, QWidget* parent = nullptr);

    void setConfidence(FindingConfidence confidence);
};

}  // namespace corvanta
