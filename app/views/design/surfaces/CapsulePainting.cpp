/*
 * Measures and draws a capsule from one CapsuleLook and a text. A widget asks capsuleSize for its
 * room and later hands paintCapsule the bounds, so both must add up the same paddings, symbol
 * width and gap. Neither keeps state between calls.
 */
#include "app/views/design/surfaces/CapsulePainting.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/RoundedEdge.h"
#include "app/views/design/text/SymbolLabel.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvanta {
namespace {

constexpr qreal symbolSpacing = 4;

// Measures in the symbol font that paintCapsule draws with, so the room reserved matches the
// glyph.
qreal symbolWidth(const CapsuleLook& look) {
    if (look.systemImage.empty()) return 0;
    return QFontMetricsF(symbolFontFor(look.font)).horizontalAdvance(symbolText(look.systemImage));
}

}  // namespace

// A text 40 wide with padding 8 and a symbol 12 wide gives 40 + 16 + 12 + 4 = 72. The result stays
// fractional, so a caller that needs whole pixels rounds up.
QSizeF capsuleSize(const CapsuleLook& look, const QString& text) {
    qreal height = QFontMetricsF(look.font).height();
    qreal width = QFontMetricsF(look.font).horizontalAdvance(text) + 2 * look.horizontalPadding;
    if (!look.systemImage.empty()) {
        height = std::max(height, QFontMetricsF(symbolFontFor(look.font)).height());
        width += symbolWidth(look) + symbolSpacing;
    }
    return {width, height + 2 * look.verticalPadding};
}

void paintCapsule(QPainter& painter, const QRectF& bounds, const CapsuleLook& look, const QString& text) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, look.filled ? look.tint : withOpacity(look.tint, look.paleOpacity));
    // A filled capsule gets no edge, even with `edged` at its default of true.
    if (!look.filled && look.edged) strokeRoundedEdge(painter, bounds, radius, withOpacity(look.tint, 0.30));
    painter.setPen(look.filled ? QColor(Qt::white) : look.textColor);
    QRectF inner = bounds.adjusted(look.horizontalPadding, 0, -look.horizontalPadding, 0);
    if (!look.systemImage.empty()) {
        const qreal width = symbolWidth(look);
        painter.setFont(symbolFontFor(look.font));
        painter.drawText(QRectF(inner.left(), inner.top(), width, inner.height()), Qt::AlignCenter,
                         symbolText(look.systemImage));
        // The text starts after the symbol and its gap, the same sum capsuleSize added.
        inner.setLeft(inner.left() + width + symbolSpacing);
    }
    painter.setFont(look.font);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

}  // namespace corvanta
