/*
 * Fills its one-pixel-high rectangle with a colour resolved at each paint, so a changed palette
 * takes effect with the next repaint.
 */
#include "app/views/design/surfaces/HairlineDivider.h"

#include "app/views/design/tokens/CVColors.h"

#include <QPainter>

namespace corvanta {

HairlineDivider::HairlineDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HairlineDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CV::hairline().resolved(appearanceFor(palette())));
}

}  // namespace corvanta
