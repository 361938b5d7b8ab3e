#include "app/views/icons/AppIconPainting.h"

#include "app/views/design/tokens/CVColors.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {
namespace {

// The tile sits 4 units inside the bounds, and its corners and symbol scale with what is left:
// bounds of 32 give a tile of 24, a corner radius of 5.28 and a symbol font size of 13.
void paintTile(QPainter& painter, const QRectF& bounds) {
    const QRectF tile = bounds.adjusted(4, 4, -4, -4);
    QPainterPath shape;
    shape.addRoundedRect(tile, tile.width() * 0.22, tile.width() * 0.22);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, CV::accentGlossTop());
    fill.setColorAt(1, CV::accentGlossBottom());
    painter.fillPath(shape, fill);
    painter.setPen(Qt::white);
    painter.setFont(symbolFont(int(tile.height() * 0.55)));
    painter.drawText(tile, Qt::AlignCenter, symbolText("macwindow"));
}

}  // namespace

void paintAppIcon(QPainter& painter, const QRectF& bounds, const QImage& icon) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (icon.isNull()) {
        paintTile(painter, bounds);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bounds, icon);
    }
    painter.restore();
}

}  // namespace corvanta
