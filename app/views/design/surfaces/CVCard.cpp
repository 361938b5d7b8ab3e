/*
 * Insets a content widget with a layout and paints a material card behind it, resolving the colour
 * at each paint so that it follows the palette.
 */
#include "app/views/design/surfaces/CVCard.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

#include "app/views/design/surfaces/RoundedEdge.h"

namespace corvanta {

CVCard::CVCard(qreal padding, qreal radius, Material material, QWidget* content, QWidget* parent)
    : QWidget(parent), radius_(radius), material_(material), content_(content) {
    auto* layout = new QVBoxLayout(this);
    // Layout margins are whole numbers, so the padding is rounded to the nearest: 12.4 gives 12
    // and 12.5 gives 13.
    const int inset = int(std::lround(padding));
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(content_);
}

void CVCard::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHairlineCard(painter, rect(), radius_, materialColor(material_, appearance), appearance);
}

}  // namespace corvanta
