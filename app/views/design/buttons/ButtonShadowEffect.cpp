/*
 * Draws blurred, coloured copies of a widget's rendering and then the rendering itself on top. The
 * shadow list decides both how far the bounding rectangle grows and what is drawn, and the source
 * pixmap is padded to that rectangle to give the blur room. A change of the list therefore updates
 * the rectangle as well as the picture.
 */
#include "app/views/design/buttons/ButtonShadowEffect.h"

#include "app/views/design/buttons/ButtonPainting.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvanta {
namespace {

// A shadow radius spans about two standard deviations of the blur.
qreal sigmaOf(const ButtonShadow& shadow) {
    return shadow.radius / 2;
}

bool visible(const ButtonShadow& shadow) {
    return shadow.color.alpha() > 0;
}

}  // namespace

ButtonShadowEffect::ButtonShadowEffect(QObject* parent) : QGraphicsEffect(parent) {}

void ButtonShadowEffect::setShadows(std::vector<ButtonShadow> shadows) {
    if (shadows == shadows_) return;
    shadows_ = std::move(shadows);
    updateBoundingRect();
    update();
}

QRectF ButtonShadowEffect::boundingRectFor(const QRectF& rect) const {
    qreal margin = 0;
    for (const auto& shadow : shadows_) {
        if (!visible(shadow)) continue;
        // Radius 9 without an offset gives sigma 4.5, a reach of 14 and, with one spare pixel, a
        // margin of 15. The largest margin serves all four sides.
        const qreal reach = std::ceil(3 * sigmaOf(shadow)) + std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
        margin = std::max(margin, reach + 1);
    }
    return rect.adjusted(-margin, -margin, margin, margin);
}

void ButtonShadowEffect::draw(QPainter* painter) {
    if (std::none_of(shadows_.begin(), shadows_.end(), visible)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull()) return;
    const qreal ratio = source.devicePixelRatio();
    const QImage image = source.toImage();  // the shadow keeps the source's pixel ratio, so both land alike
    const QTransform saved = painter->worldTransform();
    // The pixmap and its offset are in device coordinates, so the painter's transform must not be
    // applied to them again.
    painter->setWorldTransform(QTransform());
    for (const auto& shadow : shadows_) {
        if (!visible(shadow)) continue;
        const QPointF shift = shadow.offset * ratio;
        // The blur counts image pixels, so sigma grows with the pixel ratio.
        painter->drawImage(QPointF(offset) + shift, shadowOf(image, shadow.color, sigmaOf(shadow) * ratio));
    }
    painter->drawPixmap(offset, source);
    painter->setWorldTransform(saved);
}

}  // namespace corvanta
