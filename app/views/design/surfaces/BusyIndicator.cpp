/*
 * Draws a ring of spokes that turns by moving the fade, not the shape: a timer advances step_, and
 * paintEvent derives each spoke's opacity from it. The timer is stopped while hidden but step_ is
 * kept, so the turn goes on from where it was.
 */
#include "app/views/design/surfaces/BusyIndicator.h"

#include "app/views/design/tokens/SystemColors.h"
#include "platform/appearance/qt/Appearance.h"

#include <QGuiApplication>
#include <QPainter>

namespace corvanta {

namespace {
constexpr int spokes = 8;
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(16, 16);
    setAccessibleName(QStringLiteral("In progress"));
    turn_.setInterval(100);
    connect(&turn_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent*) {
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) turn_.start();
}

void BusyIndicator::hideEvent(QHideEvent*) { turn_.stop(); }

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = SystemColors::secondaryLabel().resolved(appearanceFor(palette()));
    for (int spoke = 0; spoke < spokes; ++spoke) {
        QColor color = base;
        // Adding `spokes` keeps the remainder from going negative. At step 3, spoke 2 gives 7 and
        // is opaque, while spoke 3 gives 0 and drops to a quarter; the bright end thus moves
        // clockwise, one turn in 0.8 seconds.
        color.setAlphaF(0.25 + 0.75 * ((spoke + spokes - step_) % spokes) / double(spokes - 1));
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -7));
        painter.rotate(360.0 / spokes);
    }
}

}  // namespace corvanta
