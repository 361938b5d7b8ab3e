/*
 * Paints a faint accent fill over the whole widget and a dashed rounded outline just inside its
 * edge. It starts hidden and decides nothing about when it appears; that is left to its owner.
 */
#include "app/views/root/DropHighlight.h"

#include "app/views/design/tokens/CVColors.h"

#include <QPainter>
#include <QPainterPath>

namespace corvanta {

DropHighlight::DropHighlight(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("root.dropHighlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void DropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal lineWidth = 3;
    // Stroked inside the edge: the path runs half a line in from the bounds.
    const QRectF inside = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, withOpacity(CV::accent(), 0.06));
    QPen dashed(CV::accent(), lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths are counted in pen widths, so 9 / 3 = 3 gives dashes and gaps of 9 each. The
    // flat cap keeps them equal, as a square cap would lengthen each dash by half a line width at
    // both ends.
    dashed.setDashPattern({9 / lineWidth, 9 / lineWidth});
    painter.setPen(dashed);
    // The radius shrinks by the same 1.5 as the path, to 10.5, so the outline's corners stay
    // parallel to the fill's.
    painter.drawRoundedRect(inside, 12 - lineWidth / 2, 12 - lineWidth / 2);
}

}  // namespace corvanta
