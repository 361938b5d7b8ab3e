/*
 * Lays out a symbol and a text in one row on a small card and shortens the text when the row is
 * too narrow. The size hints, the elision and the painting each add up the same paddings, symbol
 * width and gap, so a change to one sum must be made in all of them.
 */
#include "app/views/design/surfaces/MetricChip.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/RoundedEdge.h"
#include "app/views/design/text/SymbolLabel.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace corvanta {
namespace {

constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 4;
constexpr qreal symbolSpacing = 4;
constexpr qreal cornerRadius = 6;

// Measuring, eliding and painting all take their font from here, so the widths agree with what is
// drawn.
QFont chipFont() {
    return textFont(TextStyle::caption);
}

}  // namespace

MetricChip::MetricChip(QString text, std::string systemImage, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), systemImage_(std::move(systemImage)) {
    // Maximum lets a layout shrink the chip below its hint, down to minimumSizeHint, but not
    // stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// A chip 100 wide with a symbol 12 wide leaves 100 - 16 - 12 - 4 = 68 for the text. The result is
// negative when the chip is narrower than its fixed parts.
qreal MetricChip::textRoom() const {
    const qreal symbolWidth = QFontMetricsF(symbolFontFor(chipFont())).horizontalAdvance(symbolText(systemImage_));
    return width() - 2 * horizontalPadding - symbolWidth - symbolSpacing;
}

QString MetricChip::shownText() const {
    return QFontMetricsF(chipFont()).elidedText(text_, Qt::ElideRight, std::max<qreal>(0, textRoom()));
}

QSize MetricChip::sizeHint() const {
    const QFontMetricsF text(chipFont());
    const QFontMetricsF symbol(symbolFontFor(chipFont()));
    const qreal width = symbol.horizontalAdvance(symbolText(systemImage_)) + symbolSpacing +
                        text.horizontalAdvance(text_) + 2 * horizontalPadding;
    const qreal height = std::max(text.height(), symbol.height()) + 2 * verticalPadding;
    // Rounding down could leave the text a fraction short and elide it at its preferred width.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

// Keeps room for the symbol and an ellipsis, so a squeezed chip still shows that text was cut.
QSize MetricChip::minimumSizeHint() const {
    const QFontMetricsF text(chipFont());
    const QFontMetricsF symbol(symbolFontFor(chipFont()));
    const qreal width = symbol.horizontalAdvance(symbolText(systemImage_)) + symbolSpacing +
                        text.horizontalAdvance(QStringLiteral("…")) + 2 * horizontalPadding;
    return {int(std::ceil(width)), sizeHint().height()};
}

void MetricChip::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    paintHairlineCard(painter, bounds, cornerRadius, CV::surfaceRaised().resolved(appearance), appearance);

    painter.setPen(SystemColors::secondaryLabel().resolved(appearance));
    const QFont symbol = symbolFontFor(chipFont());
    const QString glyph = symbolText(systemImage_);
    const qreal symbolWidth = QFontMetricsF(symbol).horizontalAdvance(glyph);
    const QRectF inner = bounds.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    painter.setFont(symbol);
    painter.drawText(QRectF(inner.left(), inner.top(), symbolWidth, inner.height()), Qt::AlignCenter, glyph);
    painter.setFont(chipFont());
    // This rectangle is as wide as textRoom, the width shownText elides to.
    painter.drawText(inner.adjusted(symbolWidth + symbolSpacing, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

}  // namespace corvanta
