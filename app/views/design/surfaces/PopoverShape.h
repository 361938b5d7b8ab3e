#pragma once

#include <QPainterPath>
#include <QRectF>

#include <optional>

namespace corvanta {

// The shape shared by the window's popovers: a card hung below its anchor with an arrow pointing up at it.
namespace popover_shape {

inline constexpr int arrowHeight = 8;
inline constexpr int windowMargin = 8;

// The left edge of a card `cardWidth` wide centred under `anchorCentreX`, kept `windowMargin` inside a
// layer `layerWidth` wide (at the left margin when the layer is too narrow).
int cardLeft(int anchorCentreX, int cardWidth, int layerWidth);

// The card's rounded rectangle joined with the arrow on its top edge, under `anchorCentreX` but never
// over the rounded corners; without an anchor, the card alone.
QPainterPath outline(const QRectF& card, std::optional<qreal> anchorCentreX);

}  // namespace popover_shape
}  // namespace corvanta
