#pragma once

#include "app/views/design/tokens/CVColors.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace corvanta {

// A one-pixel line drawn just inside a rounded shape, so it stays crisp on whole pixels.
void strokeRoundedEdge(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& color);

// A rounded rectangle filled with `fill` and edged inside with a one-pixel CV.hairline.
void paintHairlineCard(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& fill,
                       Appearance appearance);

}  // namespace corvanta
