/*
 * Covers the whole window with a transparent child widget that holds the content and paints a card
 * with an arrow behind it. Any resize of the layer leads through resizeEvent to place, which sets
 * the content below the anchor; paintEvent then draws around the content's geometry. An outside
 * click, Escape or the anchor's destruction ends in dismiss, which hides the layer, tells the
 * owner and schedules deletion.
 */
#include "app/views/design/AnchoredPopover.h"

#include "app/views/design/CVColors.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvanta {
namespace {

constexpr qreal cardRadius = 10;
constexpr qreal arrowHalfWidth = 9;

}  // namespace

AnchoredPopover::AnchoredPopover(QWidget* anchor, QWidget* content, std::function<void()> onDismissed)
    : QWidget(anchor->window()), anchor_(anchor), content_(content), onDismissed_(std::move(onDismissed)) {
    setObjectName(QStringLiteral("popoverLayer"));
    setFocusPolicy(Qt::StrongFocus);
    content_->setParent(this);
    // The layer is in no layout, so it watches the window's resize events to keep covering it.
    parentWidget()->installEventFilter(this);
    connect(anchor, &QObject::destroyed, this, &AnchoredPopover::dismiss);
    setGeometry(parentWidget()->rect());
    raise();
    QWidget::show();
    // Escape reaches keyPressEvent through the keyboard focus.
    setFocus();
}

void AnchoredPopover::dismiss() {
    // Several triggers can lead here, and the flag keeps the callback from running twice.
    if (dismissed_) return;
    dismissed_ = true;
    hide();
    parentWidget()->removeEventFilter(this);
    if (onDismissed_) onDismissed_();
    // Deletion waits for the event loop because dismiss can run inside the layer's own mouse or
    // key handler.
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
    // Centres the card under the anchor, then keeps it inside the margins. With a margin of, say,
    // 8, a window 400 wide, a card 200 wide and an anchor centre at 380, the wanted left of 280
    // becomes 192. The max keeps the upper bound from falling below the lower one when the card is
    // too wide, as std::clamp requires.
    const int left = std::clamp(anchor.center().x() - width / 2, windowMargin,
                                std::max(windowMargin, this->width() - windowMargin - width));
    // QRect::bottom is the last row inside the rectangle, hence the extra 1 before the room for
    // the arrow.
    content_->setGeometry(left, anchor.bottom() + 1 + arrowHeight, width, height);
    update();
}

void AnchoredPopover::paintEvent(QPaintEvent*) {
    if (!anchor_) return;
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(content_->geometry());
    // The tip follows the anchor but stays 19 pixels from either side, radius 10 plus half-width
    // 9, so the arrow's base misses the rounded corners. The card must be at least 38 wide for the
    // bounds to be in order.
    const qreal tipX = std::clamp(qreal(anchor_->mapTo(parentWidget(), anchor_->rect().center()).x()),
                                  card.left() + cardRadius + arrowHalfWidth, card.right() - cardRadius - arrowHalfWidth);
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius, cardRadius);
    QPainterPath arrow;
    // The base reaches one pixel into the card so that the union forms a single outline.
    arrow.moveTo(tipX - arrowHalfWidth, card.top() + 1);
    arrow.lineTo(tipX, card.top() - arrowHeight);
    arrow.lineTo(tipX + arrowHalfWidth, card.top() + 1);
    arrow.closeSubpath();
    shape = shape.united(arrow);
    // The strokes are 12, 8 and 4 wide and overlap, so the shadow darkens towards the edge; the
    // fill afterwards covers their inner part.
    for (int spread = 6; spread >= 1; spread -= 2) {  // a soft shadow under the card
        painter.strokePath(shape.translated(0, 2), QPen(QColor(0, 0, 0, appearance == Appearance::dark ? 28 : 12),
                                                        spread * 2.0));
    }
    painter.fillPath(shape, CV::surfacePop().resolved(appearance));
    painter.strokePath(shape, QPen(CV::hairline().resolved(appearance), 1));
}

void AnchoredPopover::mousePressEvent(QMouseEvent* event) {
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
