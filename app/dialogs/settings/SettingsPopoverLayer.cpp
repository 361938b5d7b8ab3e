/*
 * Keeps the settings popover under its button and paints the panel behind it. A show or resize of
 * the layer, and a resize of the popover seen by the event filter, lead to place(), which hands
 * the popover its room before moving it. Painting reads the popover's geometry afterwards, so
 * panel and arrow follow the last placement.
 */
#include "app/dialogs/settings/SettingsPopoverLayer.h"

#include "app/dialogs/settings/SettingsPopover.h"
#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/PopoverShape.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace corvanta {

SettingsPopoverLayer::SettingsPopoverLayer(QWidget* anchor, SettingsPopover* popover, std::function<void()> close)
    : anchor_(anchor), popover_(popover), close_(std::move(close)) {
    setObjectName(QStringLiteral("settingsPopoverLayer"));
    popover_->setParent(this);
    popover_->installEventFilter(this);
}

QRect SettingsPopoverLayer::anchorRect() const {
    if (!anchor_ || parentWidget() == nullptr) return {};
    // mapTo needs the host to be an ancestor of the anchor; taking off the layer's own position
    // turns host coordinates into the layer's.
    return QRect(anchor_->mapTo(parentWidget(), QPoint(0, 0)), anchor_->size()).translated(-pos());
}

void SettingsPopoverLayer::place() {
    using namespace popover_shape;
    const QRect anchor = anchorRect();
    // QRect::bottom() is the last row inside, hence the + 1: a button at y 10 and 20 high has
    // bottom 29, and the arrow starts at 30.
    const int top = anchor.isNull() ? windowMargin : anchor.bottom() + 1 + arrowHeight;
    // If this resizes the popover, the event filter runs place() again, so the move below must
    // read the width afresh.
    popover_->setAvailableHeight(std::max(0, height() - top - windowMargin));
    popover_->move(cardLeft(anchor.isNull() ? width() / 2 : anchor.center().x(), popover_->width(), width()), top);
    update();
}

bool SettingsPopoverLayer::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) place();
    return handled;
}

bool SettingsPopoverLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == popover_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void SettingsPopoverLayer::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // The press is already accepted, so even a click on the button goes no further than this
    // layer.
    if (anchorRect().contains(event->position().toPoint())) return;
    if (close_) close_();
}

void SettingsPopoverLayer::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    // Half a pixel outwards puts the one-pixel outline on the pixels just outside the popover,
    // which therefore doesn't cover it.
    const QRectF panel = QRectF(popover_->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRect anchor = anchorRect();
    const QPainterPath shape =
        popover_shape::outline(panel, anchor.isNull() ? std::nullopt : std::optional<qreal>(anchor.center().x()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Strokes 2 to 12 wide overlap most near the edge, so the shadow fades over six pixels; the
    // fill drawn later hides their inner halves.
    for (int ring = 1; ring <= 6; ++ring) {
        painter.setPen(QPen(QColor(0, 0, 0, appearance == Appearance::dark ? 26 : 14), ring * 2.0));
        painter.drawPath(shape.translated(0, 2));
    }
    painter.setPen(QPen(CV::hairline().resolved(appearance), 1));
    painter.setBrush(CV::surfaceRaised().resolved(appearance));
    painter.drawPath(shape);
}

}  // namespace corvanta
