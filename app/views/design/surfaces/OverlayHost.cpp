/*
 * Keeps a fixed row of slots, each holding at most one layer over the host, with later slots
 * stacked above earlier ones. setLayer swaps a slot's widget, gives it a ModalKeyboard and settles
 * the focus. The event filter keeps layers sized to the host and routes Escape, Return and Enter
 * to the top one. KeyboardHome calls back into topLayer and focusHome when a focused control
 * disappears.
 */
#include "app/views/design/surfaces/OverlayHost.h"

#include "app/views/design/surfaces/ModalKeyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace corvanta {

namespace {

bool isReturn(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

bool isLayerKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

OverlayHost::OverlayHost(QWidget* host, std::size_t layerCount)
    : QObject(host),
      host_(host),
      slots_(layerCount),
      topInsets_(layerCount, 0),
      keyboardHome_(host, [this] { return topLayer(); }, [this] { focusHome(); }) {
    host_->installEventFilter(this);
    // The application-wide filter sees keys before the focused widget does, which routing needs.
    qApp->installEventFilter(this);
}

void OverlayHost::setLayer(Layer layer, QWidget* widget, KeyHandler onKey) {
    Slot& slot = slots_[std::size_t(layer)];
    // Setting the same widget again changes nothing, its key handler included.
    if (slot.widget == widget) return;
    QWidget* focused = host_->window()->focusWidget();
    // Only the first layer to open records the focus; one opened over another would record a
    // control inside a layer.
    if (widget != nullptr && topLayer() == nullptr) focusedBeforeLayers_ = focused;
    // Must be read before hide(), which moves the focus away.
    const bool closingHeldFocus = slot.widget && (focused == slot.widget || slot.widget->isAncestorOf(focused));
    if (slot.widget) {
        slot.widget->hide();
        // Deferred deletion lets a signal handler of the old widget that led here finish first.
        slot.widget->deleteLater();
    }
    slot.widget = widget;
    slot.onKey = std::move(onKey);
    if (widget != nullptr) {
        widget->setParent(host_);
        widget->setGeometry(areaOf(layer));
        // Owned by the widget, so it stops filtering when the layer is deleted.
        new ModalKeyboard(widget);
        widget->show();
        // A newly added child lands on top, even when it belongs to a lower slot.
        restack();
    }
    // Focus that was already outside the closing layer is left alone. If another layer is still
    // open, the next call moves the focus into it instead.
    if (topLayer() == nullptr && closingHeldFocus) returnFocus();
    focusTopLayer();
}

void OverlayHost::returnFocus() {
    QWidget* before = focusedBeforeLayers_;
    if (before != nullptr && before->isVisible() && before->isEnabled()) {
        before->setFocus(Qt::OtherFocusReason);
    } else if (focusContent_) {
        focusContent_();
    }
}

// Always moves the focus, unlike focusTopLayer, which leaves it alone when it is already inside
// the top layer.
void OverlayHost::focusHome() const {
    if (QWidget* top = topLayer()) {
        ModalKeyboard::focusInto(*top);
    } else if (focusContent_) {
        focusContent_();
    }
}

void OverlayHost::focusTopLayer() const {
    QWidget* top = topLayer();
    // The window's focus, which it gets back when it becomes active; a window that is not active yet
    // has no application focus to go by.
    QWidget* focused = host_->window()->focusWidget();
    if (top == nullptr || focused == top || top->isAncestorOf(focused)) return;
    ModalKeyboard::focusInto(*top);
}

void OverlayHost::setTopInset(Layer layer, int inset) {
    topInsets_[std::size_t(layer)] = inset;
    if (QWidget* widget = this->layer(layer)) widget->setGeometry(areaOf(layer));
}

QRect OverlayHost::areaOf(Layer layer) const {
    return host_->rect().adjusted(0, topInsets_[std::size_t(layer)], 0, 0);
}

const OverlayHost::Slot* OverlayHost::topSlot() const {
    for (auto slot = slots_.rbegin(); slot != slots_.rend(); ++slot) {
        // isHidden, unlike isVisible, is false for a layer shown before its window is, so such a
        // layer already counts as open.
        if (slot->widget && !slot->widget->isHidden()) return &*slot;
    }
    return nullptr;
}

QWidget* OverlayHost::topLayer() const {
    const Slot* top = topSlot();
    return top != nullptr ? top->widget.data() : nullptr;
}

void OverlayHost::restack() {
    // Raising from the first slot to the last leaves the last one on top.
    for (const Slot& slot : slots_) {
        if (slot.widget) slot.widget->raise();
    }
}

bool OverlayHost::routesKeysOf(QObject* receiver) const {
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget != nullptr && widget->window() == host_->window();
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) {
        for (std::size_t index = 0; index < slots_.size(); ++index) {
            // Hidden layers are resized too, so they fit when shown again.
            if (QWidget* widget = slots_[index].widget) widget->setGeometry(areaOf(Layer{index}));
        }
        return false;
    }
    // Before the window restores its focus; whatever took it meanwhile, the top layer keeps the keyboard.
    if (watched == host_ && event->type() == QEvent::WindowActivate) {
        focusTopLayer();
        // A control deleted while the window was inactive took the focus with it unannounced.
        keyboardHome_.checkSoon();
        return false;
    }
    if (!isLayerKey(event) || !routesKeysOf(watched)) return false;
    const Slot* top = topSlot();
    // A key sent straight to the layer's widget passes through, including the copy sent below.
    if (top == nullptr || watched == top->widget) return false;
    // Claiming the override keeps window shortcuts of lower layers from firing; the key press follows.
    event->accept();
    // Acting here as well would handle one keystroke twice.
    if (event->type() == QEvent::ShortcutOverride) return true;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A focused push button takes Return ahead of the layer's handler; Escape never gets this far
    // with a button.
    if (QAbstractButton* button = isReturn(key) ? ModalKeyboard::focusedButtonForReturn(*top->widget) : nullptr) {
        // The click may close this layer, so nothing afterwards uses `top`.
        button->click();
        return true;
    }
    if (top->onKey) {
        top->onKey(key);
    } else {
        QKeyEvent copy(QEvent::KeyPress, key, static_cast<QKeyEvent*>(event)->modifiers());
        QApplication::sendEvent(top->widget, &copy);
    }
    return true;
}

}  // namespace corvanta
