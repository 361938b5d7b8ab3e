/*
 * Paints rounded cards and their one-pixel edges, the fill first so that the edge stays on top.
 */
#include "app/views/design/surfaces/RoundedEdge.h"

#include <QPainterPath>
#include <QPen>

namespace corvanta {

void strokeRoundedEdge(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color) {
    QPainterPath edge;
    // The pen reaches half a pixel to either side of its path, so a path at 0.5 covers exactly 0
    // to 1.
    edge.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(edge, QPen(color, 1));
}

void paintHairlineCard(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& fill,
                       Appearance appearance) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, fill);
    strokeRoundedEdge(painter, bounds, radius, CV::hairline().resolved(appearance));
}

}  // namespace corvanta
