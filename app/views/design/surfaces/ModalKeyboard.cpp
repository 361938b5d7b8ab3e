/*
 * Filters the application's key events on behalf of one modal layer, moving the focus itself on
 * Tab and swallowing keys meant for widgets behind the layer. Layers find each other through a
 * dynamic property set in the constructor, which isCovered looks for in the widget tree, so nested
 * or stacked layers need no shared list. The static helpers pick a control to focus or press, and
 * OverlayHost uses them for its own routing.
 */
#include "app/views/design/surfaces/ModalKeyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvanta {
namespace {

constexpr const char* modalProperty = "cvModalLayer";
constexpr const char* keepsReturnProperty = "cvKeepsReturnForDefaultButton";

bool isModalLayer(const QWidget& widget) { return widget.property(modalProperty).toBool(); }

// Looks at descendants too, since a layer may sit inside a plain sibling; a hidden widget rules
// out everything in it.
bool holdsShownModalLayer(const QWidget& widget) {
    if (!widget.isVisible()) return false;
    if (isModalLayer(widget)) return true;
    const auto inner = widget.findChildren<QWidget*>();
    return std::any_of(inner.begin(), inner.end(),
                       [](const QWidget* child) { return isModalLayer(*child) && child->isVisible(); });
}

// The controls of `layer` that Tab reaches, in the window's focus order.
std::vector<QWidget*> tabStops(QWidget& layer) {
    std::vector<QWidget*> stops;
    // The focus chain is a ring through the whole window, so the walk ends on returning to `layer`
    // and skips widgets outside it.
    for (QWidget* widget = layer.nextInFocusChain(); widget != nullptr && widget != &layer;
         widget = widget->nextInFocusChain()) {
        if (layer.isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            stops.push_back(widget);
        }
    }
    return stops;
}

void cycleFocus(QWidget& layer, bool forward) {
    const auto stops = tabStops(layer);
    if (stops.empty()) {
        // With no control to go to, the layer itself takes the focus, which setFocus allows even
        // without a focus policy.
        layer.setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    const auto current = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    std::ptrdiff_t next = 0;
    // Focus outside the stops enters at the first one going forward and at the last one going
    // back.
    if (current == stops.end()) {
        next = forward ? 0 : count - 1;
    } else {
        // Adding count - 1 steps back without a negative remainder: with three stops, going back
        // from 0 gives (0 + 2) % 3 = 2, the last.
        next = ((current - stops.begin()) + (forward ? 1 : count - 1)) % count;
    }
    stops[static_cast<std::size_t>(next)]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Shift is allowed because it only sets the direction; Ctrl, Alt or Meta make it a different key
// combination.
bool isTabKey(const QKeyEvent& event) {
    const bool tab = event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
    return tab && (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

bool isRoutedKey(int key) { return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

ModalKeyboard::ModalKeyboard(QWidget* layer) : QObject(layer), layer_(layer) {
    layer_->setProperty(modalProperty, true);
    qApp->installEventFilter(this);
}

void ModalKeyboard::focusInto(QWidget& layer) {
    // Qt passes setFocus on to the focus proxy, so a layer with a default control lands there.
    if (layer.focusPolicy() != Qt::NoFocus || layer.focusProxy() != nullptr) {
        layer.setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto stops = tabStops(layer);
    if (stops.empty()) {
        layer.setFocus(Qt::OtherFocusReason);
    } else {
        stops.front()->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* ModalKeyboard::firstControl(QWidget& area) {
    const auto stops = tabStops(area);
    const bool rightToLeft = area.layoutDirection() == Qt::RightToLeft;
    // Where a reader starts: the control's top edge, then its leading one.
    const auto readingPlace = [&area, rightToLeft](const QWidget* control) {
        const QRect box(control->mapTo(&area, QPoint()), control->size());
        // Negating the right edge puts the rightmost control first in a right-to-left layout: -300
        // sorts before -120.
        return std::pair(box.top(), rightToLeft ? -box.right() : box.left());
    };
    const auto first = std::min_element(stops.begin(), stops.end(), [&](const QWidget* a, const QWidget* b) {
        return readingPlace(a) < readingPlace(b);
    });
    return first == stops.end() ? nullptr : *first;
}

void ModalKeyboard::keepReturnForDefaultButton(QWidget& layer) { layer.setProperty(keepsReturnProperty, true); }

QAbstractButton* ModalKeyboard::focusedButtonForReturn(QWidget& layer) {
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (button == nullptr || !layer.isAncestorOf(button) || !button->isVisible() || !button->isEnabled()) {
        return nullptr;
    }
    // A switch or a tick box is flipped by Space only, so Return never changes a setting unseen.
    if (button->isCheckable()) return nullptr;
    // Climbs from the button up to and including the layer, so a mark on any container between
    // them counts, while one above the layer does not.
    for (const QWidget* widget = button; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(keepsReturnProperty).toBool()) return nullptr;
        if (widget == &layer) break;
    }
    return button;
}

// Qt stacks siblings in the order of children(), and raise() moves a widget to the end, so later
// siblings lie above. The climb repeats this for each ancestor, because a layer over an outer
// container covers this one too. Siblings that are windows of their own do not count.
bool ModalKeyboard::isCovered(const QWidget& layer) {
    for (const QWidget* widget = &layer; widget->parentWidget() != nullptr; widget = widget->parentWidget()) {
        const auto siblings = widget->parentWidget()->children();
        const auto self = std::find(siblings.begin(), siblings.end(), widget);
        for (auto above = self + 1; above < siblings.end(); ++above) {
            const auto* sibling = qobject_cast<const QWidget*>(*above);
            if (sibling != nullptr && !sibling->isWindow() && holdsShownModalLayer(*sibling)) return true;
        }
    }
    return false;
}

bool ModalKeyboard::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    const QWidget* host = layer_->parentWidget();
    if (receiver == nullptr || host == nullptr || !layer_->isVisible() || (receiver != host && !host->isAncestorOf(receiver)))
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    // A covered layer leaves the key to the filter of the layer above, so one Tab does not move
    // the focus twice.
    if (isRoutedKey(key.key()) || type == QEvent::ShortcutOverride || isCovered(*layer_)) return false;
    if (isTabKey(key)) {
        const bool forward = key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier) == 0;
        // The release is swallowed without moving the focus, so each press counts once.
        if (type == QEvent::KeyPress) cycleFocus(*layer_, forward);
        return true;
    }
    // Keys of the layer's own controls act; nothing behind it hears one.
    return receiver != layer_ && !layer_->isAncestorOf(receiver);
}

}  // namespace corvanta
