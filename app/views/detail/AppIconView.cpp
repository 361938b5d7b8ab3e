#include "app/views/detail/AppIconView.h"

#include "app/views/design/CVColors.h"
#include "app/views/design/SymbolLabel.h"
#include "platform/symbols/qt/SymbolFont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {

AppIconView::AppIconView(int side, QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    setAccessibleName(QString());
}

void AppIconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(rect()).adjusted(4, 4, -4, -4);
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

}  // namespace corvanta
