/*
 * Turns a confidence tier into badge content by looking up its text, tint, symbol and help, then
 * passing them to the base badge.
 */
#include "app/views/design/surfaces/ConfidenceBadge.h"

#include "app/views/design/surfaces/ConfidenceBadgeLook.h"

namespace corvanta {

// The base starts empty; setConfidence fills it.
ConfidenceBadge::ConfidenceBadge(FindingConfidence confidence, QWidget* parent) : CVBadge({}, {}, {}, false, parent) {
    setConfidence(confidence);
}

void ConfidenceBadge::setConfidence(FindingConfidence confidence) {
    const ConfidenceBadgeLook look = confidenceBadgeLook(confidence);
    setContent(QString::fromStdString(look.text), look.tint, look.symbol);
    setToolTip(QString::fromStdString(look.help));
}

}  // namespace corvanta
