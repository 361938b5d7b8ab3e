/*
 * Draws a dimmed layer with one centred card and turns mouse and keyboard input into a scrim tap
 * or a click on a marked button. Buttons carry their key as a dynamic property that is searched
 * for when a key arrives, so rows can be replaced with no registration to undo. Layout requests of
 * the card and resizes of the layer lead to placeCard, which drops the cached shadow when the card
 * moves, and the next paint rebuilds it. The time since the last show holds off scrim taps and,
 * once ignoreClicksWhileAppearing has run, clicks on the card's controls too.
 */
#include "app/dialogs/CenteredDialogChrome.h"

#include "app/views/design/buttons/ButtonPainting.h"
#include "app/views/design/tokens/Materials.h"
#include "app/views/design/surfaces/RoundedEdge.h"
#include "app/views/design/tokens/SystemColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVBoxLayout>

#include <algorithm>

namespace corvanta {
namespace {

constexpr const char* shortcutProperty = "dialogShortcutKey";
constexpr qreal shadowOpacity = 0.33;
constexpr qreal shadowRadius = 24;
constexpr QPointF shadowOffset{0, 8};

// Qt reports the keypad's Enter and the main Return as different keys; folding them together lets
// one marking serve both.
int normalisedKey(int key) { return key == Qt::Key_Enter ? Qt::Key_Return : key; }

// Qt sends the second press of a double click as MouseButtonDblClick instead of a press, so it has
// to be listed here.
bool isClick(const QEvent& event) {
    const auto type = event.type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

}  // namespace

void setDialogShortcut(QAbstractButton& button, int key) { button.setProperty(shortcutProperty, normalisedKey(key)); }

// card_ must stay declared before rows_: members are initialised in declaration order, and the
// layout is built on the card.
CenteredDialogChrome::CenteredDialogChrome(std::function<void()> onScrimTap, QWidget* parent)
    : QWidget(parent), onScrimTap_(std::move(onScrimTap)), card_(new QWidget(this)), rows_(new QVBoxLayout(card_)) {
    setObjectName(QStringLiteral("dialogChrome"));
    setFocusPolicy(Qt::StrongFocus);
    card_->setObjectName(QStringLiteral("dialogChrome.card"));
    rows_->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    rows_->setSpacing(rowSpacing);
    // No layout of this widget manages the card, so its layout requests are watched here to place
    // it again when its rows change.
    card_->installEventFilter(this);
}

void CenteredDialogChrome::clearContent() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget stays a child of the card until its deferred deletion runs; hiding it now
            // takes it off the screen and out of shortcutButton's search.
            widget->hide();
            // Deletion is deferred so that a button's own click handler can clear the row holding
            // that button.
            widget->deleteLater();
        }
        delete item;
    }
}

// The search is recursive, so buttons inside nested rows are found; an unmarked button reads as
// key 0 and matches neither key. isVisibleTo judges visibility within the card, so a button counts
// even before the dialog itself is on screen.
QAbstractButton* CenteredDialogChrome::shortcutButton(int key) const {
    for (auto* button : card_->findChildren<QAbstractButton*>()) {
        if (button->property(shortcutProperty).toInt() != normalisedKey(key)) continue;
        if (button->isEnabled() && button->isVisibleTo(card_)) return button;
    }
    return nullptr;
}

// The filter sits on the application because a click goes straight to the control under the
// pointer, not through this widget. It stays installed, and ignoresClicks makes it let clicks
// through once the interval has passed.
void CenteredDialogChrome::ignoreClicksWhileAppearing() {
    if (guardsAppearance_) return;
    guardsAppearance_ = true;
    qApp->installEventFilter(this);
}

bool CenteredDialogChrome::ignoresClicks() const { return guardsAppearance_ && appearing(); }

bool CenteredDialogChrome::appearing() const {
    // A timer that was never started counts as appearing. With an interval of 400 ms, a click
    // after 399 ms is still early and one after 400 ms is not.
    return !shownFor_.isValid() || shownFor_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

bool CenteredDialogChrome::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_ && event->type() == QEvent::LayoutRequest) placeCard();
    if (guardsAppearance_ && isClick(*event) && ignoresClicks()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sees clicks for the whole application, so only those aimed at this layer or
        // its descendants are swallowed.
        if (widget != nullptr && (widget == this || isAncestorOf(widget))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CenteredDialogChrome::pressShortcut(int key) const {
    QAbstractButton* button = shortcutButton(key);
    if (button != nullptr) button->click();
    return button != nullptr;
}

QAbstractButton* CenteredDialogChrome::defaultFocusButton() const {
    if (QAbstractButton* button = shortcutButton(Qt::Key_Return)) return button;
    return shortcutButton(Qt::Key_Escape);
}

void CenteredDialogChrome::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Without a marked button the focus stays on this widget, which still receives Escape and
    // Return.
    if (QAbstractButton* button = defaultFocusButton()) button->setFocus(event->reason());
}

void CenteredDialogChrome::keyPressEvent(QKeyEvent* event) {
    const int key = normalisedKey(event->key());
    if (key != Qt::Key_Escape && key != Qt::Key_Return) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A dialog takes both keys even without a button for them, so they never act beneath it.
    event->accept();
    pressShortcut(key);
}

void CenteredDialogChrome::mousePressEvent(QMouseEvent* event) {
    // Clicks inside the card that no control takes end here too; only the scrim acts, and not to the
    // second click of the double click that raised the dialog.
    scrimPressed_ = !appearing() && !card_->geometry().contains(event->position().toPoint());
    event->accept();
}

void CenteredDialogChrome::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A tap needs both press and release on the scrim, so dragging out of the card or into it does
    // nothing.
    const bool tapped = scrimPressed_ && !card_->geometry().contains(event->position().toPoint());
    scrimPressed_ = false;
    if (tapped && onScrimTap_) onScrimTap_();
}

void CenteredDialogChrome::resizeEvent(QResizeEvent*) { placeCard(); }

void CenteredDialogChrome::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restarts on each show, so a layer that is hidden and shown again gets a fresh interval.
    shownFor_.start();
}

void CenteredDialogChrome::placeCard() {
    // Text wraps to the card; a row that cannot shrink (buttons side by side) widens it instead of
    // being clipped, as far as the window allows.
    const int available = std::max(0, this->width() - 2 * outerPadding);
    // On a layer 1000 wide, 920 is available: a card whose minimum is 300 gets 440, one whose
    // minimum is 500 gets 500. On a layer 400 wide both are held to 320.
    const int width = std::min(available, std::max(cardMaximumWidth, card_->minimumSizeHint().width()));
    const int height = card_->hasHeightForWidth() ? card_->heightForWidth(width) : card_->sizeHint().height();
    // A 300 high card on an 800 high layer starts at 250; on a 340 high layer centring would give
    // 20, so the padding of 40 is used.
    const int top = std::max(outerPadding, (this->height() - height) / 2);
    const QRect geometry((this->width() - width) / 2, top, width, height);
    if (card_->geometry() == geometry) return;
    card_->setGeometry(geometry);
    // The shadow image fits one card size; a null image makes the next paint build a new one.
    shadow_ = {};
    update();
}

void CenteredDialogChrome::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, int(255 * scrimOpacity)));

    const QRectF bounds = card_->geometry();
    // Leaves 48 pixels on every side for the blur to fade out: a 440 by 200 card gets a 536 by 296
    // image.
    const int margin = int(shadowRadius * 2);
    if (shadow_.isNull()) {
        QImage shape(bounds.size().toSize() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(margin, margin), bounds.size()), cornerRadius, cornerRadius);
        shapePainter.fillPath(path, Qt::black);
        shapePainter.end();
        // The platform's shadow radius is about twice the Gaussian's sigma.
        shadow_ = shadowOf(shape, QColor(0, 0, 0, int(255 * shadowOpacity)), shadowRadius / 2);
    }
    painter.drawImage(bounds.topLeft() + shadowOffset - QPointF(margin, margin), shadow_);

    QPainterPath card;
    card.addRoundedRect(bounds, cornerRadius, cornerRadius);
    // Nothing blurs behind the card here, so the material lies on the canvas to stay legible.
    painter.fillPath(card, CV::canvas().resolved(appearance));
    painter.fillPath(card, materialColor(Material::regular, appearance));
    strokeRoundedEdge(painter, bounds, cornerRadius,
                      withOpacity(SystemColors::primaryLabel().resolved(appearance), 0.08));
}

}  // namespace corvanta
