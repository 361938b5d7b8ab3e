/*
 * Shows a symbol as text in a symbol font and makes it a button. The constructor derives the
 * widget's font from the text font; sizeHint and paintEvent both use that font and symbolText, so
 * what is measured is what is drawn. The size policy is fixed, so in a layout sizeHint decides the
 * size.
 */
#include "app/views/design/buttons/SymbolButton.h"

#include "app/views/design/buttons/ButtonPainting.h"
#include "app/views/design/text/SymbolLabel.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvanta {
namespace {

constexpr qreal focusRingRadius = 4;

}  // namespace

SymbolButton::SymbolButton(std::string symbolName, const QFont& textFont, AppearanceColor tint, QWidget* parent)
    : QAbstractButton(parent), symbolName_(std::move(symbolName)), tint_(std::move(tint)) {
    setFont(symbolFontFor(textFont));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // As on the platform, a click does not take the keyboard focus; Tab does, and shows the ring.
    setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::setSymbol(std::string symbolName, AppearanceColor tint) {
    symbolName_ = std::move(symbolName);
    tint_ = std::move(tint);
    update();
}

// The width feeds sizeHint, so the layout has to be told to ask again. Zero or less goes back to
// the symbol's own width.
void SymbolButton::setFixedSymbolWidth(int width) {
    fixedWidth_ = width;
    updateGeometry();
}

QSize SymbolButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up so that a fraction is not lost: an advance of 13.2 gives 14, while a fixed width
    // of 20 gives 20 for any symbol.
    const int width = fixedWidth_ > 0 ? fixedWidth_ : int(std::ceil(metrics.horizontalAdvance(symbolText(symbolName_))));
    return {width, int(std::ceil(metrics.height()))};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    painter.setPen(tint_.resolved(appearanceFor(palette())));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, symbolText(symbolName_));
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintFocusRing(painter, rect(), focusRingRadius, appearanceFor(palette()));
    }
}

}  // namespace corvanta
