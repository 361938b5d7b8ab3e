/*
 * Paints a short text with an optional symbol in a capsule that is either solid or lightly tinted.
 * sizeHint and paintEvent work from the same font, paddings and symbolWidth, so what is measured
 * is what gets drawn; a change to one of them has to keep the other in step.
 */
#include "app/views/design/CVBadge.h"

#include "app/views/design/RoundedEdge.h"
#include "app/views/design/SymbolLabel.h"
#include "app/views/design/TextStyles.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace corvanta {
namespace {

constexpr qreal horizontalPadding = 8;
constexpr qreal verticalPadding = 3;
constexpr qreal symbolSpacing = 4;

QFont badgeFont() { return textFont(TextStyle::caption2, QFont::DemiBold); }

qreal symbolWidth(const std::string& systemImage) {
    // The width includes the gap after the symbol and is zero without one, so sizeHint can add it
    // unconditionally.
    if (systemImage.empty()) return 0;
    return QFontMetricsF(symbolFontFor(badgeFont())).horizontalAdvance(symbolText(systemImage)) + symbolSpacing;
}

}  // namespace

CVBadge::CVBadge(QString text, AppearanceColor tint, std::string systemImage, bool filled, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), tint_(std::move(tint)), systemImage_(std::move(systemImage)),
      filled_(filled) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CVBadge::setContent(QString text, AppearanceColor tint, std::string systemImage) {
    text_ = std::move(text);
    tint_ = std::move(tint);
    systemImage_ = std::move(systemImage);
    // New content can need another size, which the layout learns from updateGeometry; update
    // repaints even when the size stays the same.
    updateGeometry();
    update();
}

QSize CVBadge::sizeHint() const {
    const QFontMetricsF text(badgeFont());
    qreal height = text.height();
    if (!systemImage_.empty()) height = std::max(height, QFontMetricsF(symbolFontFor(badgeFont())).height());
    const qreal width = symbolWidth(systemImage_) + text.horizontalAdvance(text_) + 2 * horizontalPadding;
    // Rounding up keeps fractional text widths from being cut: text 30.2 wide without a symbol
    // gives 30.2 + 16 = 46.2, so 47.
    return {int(std::ceil(width)), int(std::ceil(height + 2 * verticalPadding))};
}

void CVBadge::paintEvent(QPaintEvent*) {
    const QColor tint = tint_.resolved(appearanceFor(palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Half the height as radius turns the short sides into half circles.
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, filled_ ? tint : withOpacity(tint, 0.14));
    if (!filled_) strokeRoundedEdge(painter, bounds, radius, withOpacity(tint, 0.30));
    painter.setPen(filled_ ? QColor(Qt::white) : tint);
    QRectF inner = bounds.adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    if (!systemImage_.empty()) {
        // Takes the gap off again to get the bare glyph width. For a glyph 12 wide, symbolWidth is
        // 16: the symbol is drawn from 8 to 20 and the text starts at 24.
        const qreal width = symbolWidth(systemImage_) - symbolSpacing;
        painter.setFont(symbolFontFor(badgeFont()));
        painter.drawText(QRectF(inner.left(), inner.top(), width, inner.height()), Qt::AlignCenter,
                         symbolText(systemImage_));
        inner.setLeft(inner.left() + width + symbolSpacing);
    }
    painter.setFont(badgeFont());
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text_);
}

}  // namespace corvanta
