/*
 * Lays a scrim with a centred sheet over a host widget and keeps both in place through event
 * filters. A host resize resizes the layer, which places the sheet again; a resize of the sheet
 * itself also repaints the layer, because the card behind the sheet is the layer's own painting.
 * An application-wide filter for Escape is added only once an action is set.
 */
#include "app/views/design/surfaces/SheetLayer.h"

#include "app/views/design/surfaces/ModalKeyboard.h"
#include "app/views/design/tokens/CVColors.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace corvanta {
namespace {

constexpr int topMargin = 24;
constexpr qreal sheetRadius = 12;

}  // namespace

SheetLayer::SheetLayer(QWidget* host, QWidget* sheet, std::function<void()> onDismissed)
    : QWidget(host), sheet_(sheet), onDismissed_(std::move(onDismissed)) {
    setObjectName(QStringLiteral("sheetLayer"));
    sheet_->setParent(this);
    sheet_->installEventFilter(this);
    host->installEventFilter(this);
    setGeometry(host->rect());
    new ModalKeyboard(this);
    raise();
    QWidget::show();
    // The layer hands the keyboard to the sheet (and the sheet to its default control, if it names one).
    setFocusProxy(sheet_);
    setFocus();
}

void SheetLayer::setEscapeAction(std::function<void()> action) {
    onEscape_ = std::move(action);
    // Key events go to whichever widget has the focus, so only a filter on the application sees
    // them all. Installing it again does not double it.
    qApp->installEventFilter(this);
}

// The layer is hidden and its filters are gone before the callback runs, so the callback already
// finds the window without it. Deletion is deferred because this may be called from the Escape
// action, inside the layer's own event filter.
void SheetLayer::dismiss() {
    hide();
    qApp->removeEventFilter(this);
    parentWidget()->removeEventFilter(this);
    if (onDismissed_) onDismissed_();
    deleteLater();
}

bool SheetLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // A sheet that changes its own size is centred again, and the card it leaves is painted over.
    if (watched == sheet_ && event->type() == QEvent::Resize) {
        placeSheet();
        update();
    }
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!onEscape_ || !keyEvent || !isVisible() || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return QWidget::eventFilter(watched, event);
    auto* receiver = qobject_cast<QWidget*>(watched);
    // The application filter also sees events for objects that are not widgets and for other
    // windows; those pass on untouched.
    if (receiver == nullptr || receiver->window() != window()) return QWidget::eventFilter(watched, event);
    // Claiming the override keeps window shortcuts from taking the key; the press follows.
    event->accept();
    if (event->type() == QEvent::KeyPress) onEscape_();
    return true;
}

void SheetLayer::resizeEvent(QResizeEvent*) { placeSheet(); }

void SheetLayer::placeSheet() {
    // A sheet that was never given a size gets its size hint. Setting the geometry may bring the
    // filter back here once, but the size is then unchanged and the repetition ends.
    const QSize size = sheet_->size().isEmpty() ? sheet_->sizeHint() : sheet_->size();
    // In a layer 600 high, a sheet 590 high starts at 10 instead of 24, and one taller than the
    // layer starts at 0.
    sheet_->setGeometry((width() - size.width()) / 2, std::min(topMargin, std::max(0, height() - size.height())),
                        size.width(), size.height());
}

void SheetLayer::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, appearance == Appearance::dark ? 110 : 60));
    QPainterPath card;
    card.addRoundedRect(QRectF(sheet_->geometry()), sheetRadius, sheetRadius);
    painter.fillPath(card, CV::surface().resolved(appearance));
    painter.strokePath(card, QPen(CV::hairline().resolved(appearance), 1));
}

}  // namespace corvanta
