/*
 * Paints a check box entirely by hand on a fixed square, leaving the checked state, toggling and
 * signals to QCheckBox. Each paint reads the enabled, checked and focus states and the palette
 * afresh, so no part of the look is cached. The checked look uses the same colours in both
 * appearances; only the unchecked one is resolved.
 */
#include "app/views/design/buttons/CheckBox.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/ControlEdge.h"

#include <QPainter>
#include <QPainterPath>

namespace corvanta {
namespace {

constexpr qreal boxRadius = 4;

}  // namespace

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// QCheckBox asks the style where a click counts; the style draws nothing here, so the whole square
// counts instead.
bool CheckBox::hitButton(const QPoint& position) const { return rect().contains(position); }

void CheckBox::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked()) {
        painter.setPen(QPen(CV::accentGlossBottom(), 1));
        painter.setBrush(CV::accent());
        // The half-pixel inset puts the 1-wide pen on whole pixels: at 16 a side the box spans 1
        // to 15, the path 1.5 to 14.5, and the left edge fills 1 to 2.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.30);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(controlEdge().resolved(appearance), 1));
        painter.setBrush(CV::surface().resolved(appearance));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(CV::accent(), 0.6), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), boxRadius + 1, boxRadius + 1);
    }
}

}  // namespace corvanta
