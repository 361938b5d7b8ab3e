/*
 * Wraps a content widget in a rounded panel filled with a material colour and edged with a
 * hairline. The layout sets the inset, and the colours are resolved at each paint from the current
 * palette.
 */
#include "app/views/design/CVCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace corvanta {

CVCard::CVCard(qreal padding, qreal radius, Material material, QWidget* content, QWidget* parent)
    : QWidget(parent), radius_(radius), material_(material), content_(content) {
    auto* layout = new QVBoxLayout(this);
    // Layout margins are whole pixels, so a fractional padding is rounded, 12.5 to 13.
    const int inset = int(std::lround(padding));
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(content_);
}

void CVCard::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius_, radius_);
    painter.fillPath(shape, materialColor(material_, appearance));
    QPainterPath edge;
    // A one-pixel pen straddles its path, so the path is moved in by half a pixel to fill exactly
    // the outermost pixel, from 0 to 1. The radius shrinks equally to keep the curves concentric.
    edge.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
    painter.strokePath(edge, QPen(CV::hairline().resolved(appearance), 1));
}

}  // namespace corvanta
