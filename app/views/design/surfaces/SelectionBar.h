#pragma once

#include <QPainter>
#include <QRectF>

namespace corvanta {

// The glossy accent capsule along the leading edge of a selected row, filling `bar`.
void paintSelectionBar(QPainter& painter, const QRectF& bar);

}  // namespace corvanta
