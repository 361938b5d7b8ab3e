/*
 * Paints the bar as a small capsule with a vertical gradient, the accent colour halfway between
 * two gloss tones.
 */
#include "app/views/design/surfaces/SelectionBar.h"

#include "app/views/design/tokens/CVColors.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace corvanta {

void paintSelectionBar(QPainter& painter, const QRectF& bar) {
    QLinearGradient gloss(bar.topLeft(), bar.bottomLeft());
    gloss.setColorAt(0, CV::accentGlossTop());
    gloss.setColorAt(0.5, CV::accent());
    gloss.setColorAt(1, CV::accentGlossBottom());
    QPainterPath capsule;
    // A radius of 1.5 rounds the ends fully when the bar is 3 wide.
    capsule.addRoundedRect(bar, 1.5, 1.5);
    painter.fillPath(capsule, gloss);
}

}  // namespace corvanta
