#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace corvanta {

// A one-pixel line drawn just inside a rounded shape, so it stays crisp on whole pixels.
void strokeRoundedEdge(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color);

}  // namespace corvanta
