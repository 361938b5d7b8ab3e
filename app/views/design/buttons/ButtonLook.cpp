/*
 * Blends two looks of a button by a progress value, so that a press can be drawn part-way, and
 * takes all that does not move with a press from the current look.
 */
#include "app/views/design/buttons/ButtonLook.h"

namespace corvanta {
namespace {

qreal mix(qreal from, qreal to, qreal progress) {
    return from + (to - from) * progress;
}

// Mixed premultiplied, so that fading from clear does not pass through grey.
QColor mix(const QColor& from, const QColor& to, qreal progress) {
    const qreal alpha = mix(from.alphaF(), to.alphaF(), progress);
    if (alpha <= 0) return QColor(Qt::transparent);
    auto channel = [&](qreal a, qreal b) {
        // From clear to opaque red at progress 0.5, alpha is 0.5 and red is (0 + 1 * 0.5) / 0.5 =
        // 1: pure red at half opacity.
        return mix(a * from.alphaF(), b * to.alphaF(), progress) / alpha;
    };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())), float(alpha));
}

}  // namespace

ButtonLook lookDuringPress(const ButtonLook& released, const ButtonLook& pressed, const ButtonLook& current,
                           qreal progress) {
    ButtonLook look = current;
    look.scale = mix(released.scale, pressed.scale, progress);
    look.brightness = mix(released.brightness, pressed.brightness, progress);
    const auto* from = std::get_if<QColor>(&released.fill);
    const auto* to = std::get_if<QColor>(&pressed.fill);
    // If either side is a gradient, the current look's fill stays as it is.
    if (from && to) look.fill = mix(*from, *to, progress);
    return look;
}

}  // namespace corvanta
