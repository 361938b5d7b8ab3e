/*
 * Paints a short text through the shared capsule code, building a fresh look for each measurement
 * and each paint. A new text asks the layout for a new size as well as a repaint.
 */
#include "app/views/design/surfaces/CountChip.h"

#include "app/views/design/surfaces/CapsulePainting.h"
#include "app/views/design/text/TextStyles.h"

#include <QPainter>

#include <cmath>

namespace corvanta {
namespace {

// `filled` stays false, so the fill colour is drawn pale behind the text.
CapsuleLook chipLook(const AppearanceColor& text, const AppearanceColor& fill, Appearance appearance) {
    return {.font = textFont(TextStyle::caption2, QFont::Bold),
            .horizontalPadding = 7,
            .verticalPadding = 3,
            .tint = fill.resolved(appearance),
            .textColor = text.resolved(appearance),
            .paleOpacity = 0.12,
            .edged = false};
}

}  // namespace

CountChip::CountChip(AppearanceColor textTint, AppearanceColor fillTint, QWidget* parent)
    : QWidget(parent), textTint_(std::move(textTint)), fillTint_(std::move(fillTint)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CountChip::setText(QString text) {
    if (text == text_) return;
    text_ = std::move(text);
    updateGeometry();
    // A text of equal width causes no resize, so the repaint is requested separately.
    update();
}

QSize CountChip::sizeHint() const {
    // Colours do not affect the size, so either appearance would do here.
    const QSizeF size = capsuleSize(chipLook(textTint_, fillTint_, Appearance::light), text_);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void CountChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCapsule(painter, rect(), chipLook(textTint_, fillTint_, appearanceFor(palette())), text_);
}

}  // namespace corvanta
