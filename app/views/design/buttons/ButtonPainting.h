#pragma once

#include "app/views/design/buttons/ButtonLook.h"
#include "platform/appearance/qt/Appearance.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <string>

class QPainter;

namespace corvanta {

// What a button shows: a title, a symbol (SF Symbol name, may be empty), or both. An icon-only label
// keeps its title for accessibility and tests but draws just the symbol.
struct ButtonLabel {
    QString title;
    std::string systemImage;
    bool iconOnly = false;
};

// The button's size: the fixed frame, or the label's size plus the padding on each side.
QSizeF buttonSize(const ButtonLook& look, const ButtonLabel& label);

// Fill, its thin border and brightness change, then the overlay border, inside `rect`.
void paintButtonBackground(QPainter& painter, const QRectF& rect, const ButtonLook& look);

// The label centred in `rect` in the look's font and colour.
void paintButtonLabel(QPainter& painter, const QRectF& rect, const ButtonLook& look, const ButtonLabel& label);

// Keyboard focus: an accent ring along the inside of `bounds` with a thin line of the canvas inside
// it, so that it shows on a filled button of any colour and on either appearance's surfaces.
void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius, Appearance appearance);

// Adds `amount` (of full scale) to each colour channel of a premultiplied image, as a brightness
// change does; channels stay within their pixel's opacity.
void applyBrightness(QImage& image, qreal amount);

// The shadow of a premultiplied image: its opacity blurred with a Gaussian of `sigma` pixels and
// painted in `color`. Same size as the source; pad the source for the blur to fit.
QImage shadowOf(const QImage& source, const QColor& color, qreal sigma);

}  // namespace corvanta
