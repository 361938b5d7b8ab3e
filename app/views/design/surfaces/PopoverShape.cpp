/*
 * Works out where a popover's card goes and the path of its outline, as pure geometry without
 * state.
 */
#include "app/views/design/surfaces/PopoverShape.h"

#include <algorithm>

namespace corvanta::popover_shape {
namespace {

constexpr qreal cornerRadius = 10;
constexpr qreal arrowHalfWidth = 9;

}  // namespace

int cardLeft(int anchorCentreX, int cardWidth, int layerWidth) {
    // With the anchor at 30, a card 200 wide and a layer 800 wide, -70 is raised to the margin, 8.
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
    // requires.
    return std::clamp(anchorCentreX - cardWidth / 2, windowMargin,
                      std::max(windowMargin, layerWidth - cardWidth - windowMargin));
}

QPainterPath outline(const QRectF& card, std::optional<qreal> anchorCentreX) {
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    if (!anchorCentreX) return shape;
    const qreal lowest = card.left() + cornerRadius + arrowHalfWidth;
    // A card narrower than 38 has no room between its corners, so both bounds become `lowest`.
    const qreal highest = std::max(lowest, card.right() - cornerRadius - arrowHalfWidth);
    const qreal tip = std::clamp(*anchorCentreX, lowest, highest);
    QPainterPath arrow;
    // The arrow's base lies 1 inside the card, so the shapes overlap and unite into one outline.
    arrow.moveTo(tip - arrowHalfWidth, card.top() + 1);
    arrow.lineTo(tip, card.top() - arrowHeight);
    arrow.lineTo(tip + arrowHalfWidth, card.top() + 1);
    arrow.closeSubpath();
    return shape.united(arrow);
}

}  // namespace corvanta::popover_shape
