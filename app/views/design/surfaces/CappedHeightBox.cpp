#include "app/views/design/surfaces/CappedHeightBox.h"

#include "app/views/design/surfaces/HeightLimit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <limits>

namespace corvanta {

CappedHeightBox::CappedHeightBox(QWidget* block, int width, QString scrollName, QWidget* parent)
    : QWidget(parent), block_(block), width_(width), scrollName_(std::move(scrollName)),
      limit_(std::numeric_limits<int>::max()) {
    // In the box the block takes what its width asks for, not its larger minimum for a narrow width.
    block_->setSizePolicy(block_->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(block_);
    block_->installEventFilter(this);
    // However the keyboard gets there (Tab cycles in a modal layer without the scroll view's help), what
    // has it is scrolled into view, with a line of what surrounds it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (scroll_ != nullptr && now != nullptr && block_->isAncestorOf(now)) scrollIntoView(*now);
    });
}

void CappedHeightBox::scrollIntoView(QWidget& control) {
    QScrollBar& bar = *scroll_->verticalScrollBar();
    // The first control brings the block's top with it, its section's heading included.
    if (&control == firstTabStop()) {
        bar.setValue(bar.minimum());
        return;
    }
    // A control already in sight may still have the line above it (its row's title) out of sight.
    const int margin = 24;
    const int top = control.mapTo(block_, QPoint(0, 0)).y() - margin;
    const int bottom = top + control.height() + 2 * margin;
    if (top < bar.value()) {
        bar.setValue(top);
    } else if (bottom > bar.value() + scroll_->viewport()->height()) {
        bar.setValue(bottom - scroll_->viewport()->height());
    }
}

QWidget* CappedHeightBox::firstTabStop() const {
    for (QWidget* widget = block_->nextInFocusChain(); widget != block_; widget = widget->nextInFocusChain()) {
        if (block_->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return widget;
    }
    return nullptr;
}

bool CappedHeightBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == block_ && event->type() == QEvent::LayoutRequest) refit();
    return QWidget::eventFilter(watched, event);
}

int CappedHeightBox::naturalHeight() const { return block_->layout()->totalHeightForWidth(width_); }

void CappedHeightBox::setLimit(int limit) {
    if (limit_ == limit) return;
    limit_ = limit;
    refit();
}

void CappedHeightBox::refit() {
    const bool scroll = scrollsBeyond(naturalHeight(), limit_);
    if (scroll && scroll_ == nullptr) {
        scroll_ = new QScrollArea;
        scroll_->setObjectName(scrollName_);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Not a Tab stop of its own, which would show no focus: Tab goes to the controls, each scrolled into view.
        scroll_->setFocusPolicy(Qt::NoFocus);
        scroll_->viewport()->setAutoFillBackground(false);
        layout()->removeWidget(block_);
        scroll_->setWidget(block_);
        block_->setAutoFillBackground(false);
        layout()->addWidget(scroll_);
    } else if (!scroll && scroll_ != nullptr) {
        scroll_->takeWidget();
        block_->setMinimumSize(0, 0);
        block_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->removeWidget(scroll_);
        delete scroll_;
        scroll_ = nullptr;
        layout()->addWidget(block_);
        block_->show();
    }
    if (scroll_ != nullptr) {
        scroll_->setFixedHeight(limit_);
        // Laid out for the width beside the scroll bar, at exactly the height that width asks for.
        const int inner = width_ - scroll_->verticalScrollBar()->sizeHint().width();
        block_->setFixedSize(inner, block_->layout()->totalHeightForWidth(inner));
    }
    // Wrapped text makes the natural height depend on the width, which a size hint does not know.
    const int shown = scroll_ != nullptr ? limit_ : naturalHeight();
    if (shown == height() && minimumHeight() == shown) return;
    setFixedHeight(shown);
    emit heightChanged();
}

}  // namespace corvanta
