/*
 * Covers a window with one clear child widget that holds the content and paints the card's outline
 * around it. A window resize reaches eventFilter, which resizes the layer; its resizeEvent calls
 * place, which sets the content's geometry, and painting and hit testing read that geometry back.
 * Clicks, Escape and the anchor's end all close it through dismiss.
 */
#include "app/views/design/surfaces/AnchoredPopover.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/surfaces/PopoverShape.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace corvanta {

// The content is reparented before show, which then shows it along with the layer. Taking focus
// lets Escape work without a click first.
AnchoredPopover::AnchoredPopover(QWidget* anchor, QWidget* content, std::function<void()> onDismissed)
    : QWidget(anchor->window()), anchor_(anchor), content_(content), onDismissed_(std::move(onDismissed)) {
    setObjectName(QStringLiteral("popoverLayer"));
    setFocusPolicy(Qt::StrongFocus);
    content_->setParent(this);
    parentWidget()->installEventFilter(this);
    connect(anchor, &QObject::destroyed, this, &AnchoredPopover::dismiss);
    setGeometry(parentWidget()->rect());
    raise();
    QWidget::show();
    setFocus();
}

void AnchoredPopover::dismiss() {
    // The flag makes this run once, even if `onDismissed_` calls it again. Deletion is deferred
    // because dismiss can be running inside one of the layer's own event handlers.
    if (dismissed_) return;
    dismissed_ = true;
    hide();
    parentWidget()->removeEventFilter(this);
    if (onDismissed_) onDismissed_();
    deleteLater();
}

bool AnchoredPopover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void AnchoredPopover::resizeEvent(QResizeEvent*) { place(); }

void AnchoredPopover::place() {
    if (!anchor_) return;
    const QRect anchor(anchor_->mapTo(parentWidget(), QPoint(0, 0)), anchor_->size());
    const int width = content_->sizeHint().width();
    const int height = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    // QRect::bottom is the last row inside: an anchor at y 100 and 20 high gives 119, so the
    // arrow's space starts at 120.
    content_->setGeometry(popover_shape::cardLeft(anchor.center().x(), width, this->width()),
                          anchor.bottom() + 1 + popover_shape::arrowHeight, width, height);
    update();
}

void AnchoredPopover::paintEvent(QPaintEvent*) {
    if (!anchor_) return;
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = popover_shape::outline(
        QRectF(content_->geometry()), anchor_->mapTo(parentWidget(), anchor_->rect().center()).x());
    // Strokes 12, 8 and 4 wide overlap, so the shadow is densest near the edge; the fill is then
    // painted over their inner halves.
    for (int spread = 6; spread >= 1; spread -= 2) {  // a soft shadow under the card
        painter.strokePath(shape.translated(0, 2), QPen(QColor(0, 0, 0, appearance == Appearance::dark ? 28 : 12),
                                                        spread * 2.0));
    }
    painter.fillPath(shape, CV::surfacePop().resolved(appearance));
    painter.strokePath(shape, QPen(CV::hairline().resolved(appearance), 1));
}

void AnchoredPopover::mousePressEvent(QMouseEvent* event) {
    // Presses that the card's widgets leave unhandled arrive here too and do nothing. Without the
    // base call, the press stays accepted and does not go on to the window below.
    if (!content_->geometry().contains(event->position().toPoint())) dismiss();
}

void AnchoredPopover::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace corvanta
