/*
 * Frames a content widget in a rounded banner, with the layout keeping the content clear of the
 * bar that paintEvent draws. Both use barWidth, so a wider bar moves the content along with it.
 */
#include "app/views/design/surfaces/CVBand.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/Materials.h"
#include "app/views/design/surfaces/RoundedEdge.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {
namespace {

constexpr int barWidth = 3;
constexpr qreal cornerRadius = 10;

}  // namespace

CVBand::CVBand(Kind kind, QWidget* content, QWidget* parent) : QWidget(parent), kind_(kind), content_(content) {
    auto* row = new QHBoxLayout(this);
    // The gap after the bar matches the neutral form's margin: 3 + 16 = 19 for a warning, 16
    // otherwise.
    const int leading = (kind == Kind::warning ? barWidth : 0) + 16;
    row->setContentsMargins(leading, 12, 16, 12);
    row->setSpacing(0);
    row->addWidget(content_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CVBand::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    // The clip must come before the bar, whose square corners would otherwise stick out of the
    // rounded ones. The edge is stroked last, to stay on top of the bar.
    painter.setClipPath(shape);
    painter.fillPath(shape, materialColor(Material::thin, appearance));
    if (kind_ == Kind::warning) painter.fillRect(QRectF(0, 0, barWidth, bounds.height()), CV::accent());
    strokeRoundedEdge(painter, bounds, cornerRadius, CV::hairline().resolved(appearance));
}

}  // namespace corvanta
