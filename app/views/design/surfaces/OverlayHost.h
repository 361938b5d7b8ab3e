#pragma once

#include "app/views/design/surfaces/KeyboardHome.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

namespace corvanta {

// The in-window layers over the main window's content, stacked by their place (a higher one lies
// above a lower one). Each layer covers the host, less any top inset given for it, and follows its size.
// Every layer is modal: while any is open, Escape and Return anywhere in the window go only to the
// top-most layer, which holds the keyboard focus (Tab cycles inside it, see ModalKeyboard); Return on
// a focused button of that layer presses it, unless the layer keeps Return for its default button.
// A focused control that is rebuilt, hidden, disabled or deleted hands the keyboard on within its
// layer, or to the content once the layer closed (see KeyboardHome).
class OverlayHost : public QObject {
    Q_OBJECT
public:
    // A layer's place in the stack, from 0 at the bottom; its owner names what each place holds.
    enum class Layer : std::size_t {};
    // Takes a key (Qt::Key) that reached the layer; empty: the key event is sent to the layer widget.
    using KeyHandler = std::function<void(int key)>;

    OverlayHost(QWidget* host, std::size_t layerCount);

    // Opens `widget` as the layer (the host takes it over and deletes what the layer held);
    // nullptr closes the layer.
    void setLayer(Layer layer, QWidget* widget, KeyHandler onKey = {});
    QWidget* layer(Layer layer) const { return slots_[std::size_t(layer)].widget; }
    bool isOpen(Layer layer) const { return this->layer(layer) != nullptr; }
    // Keeps the layer `inset` pixels below the host's top edge, so that what lies there stays reachable.
    void setTopInset(Layer layer, int inset);
    // The open layer nearest the user, if any.
    QWidget* topLayer() const;
    // Puts the open layers back above everything else on the host, in their order.
    void restack();
    // When the last open layer closes while holding the keyboard, the keyboard goes back to the control
    // that had it before the layers opened, or, when that is gone, hidden or disabled, to `focusContent`
    // (the host's content) rather than to whatever control follows in the window.
    void setContentFocus(std::function<void()> focusContent) { focusContent_ = std::move(focusContent); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QPointer<QWidget> widget;
        KeyHandler onKey;
    };
    const Slot* topSlot() const;
    void focusTopLayer() const;
    // The keyboard to the top layer, or to the content when none is open.
    void focusHome() const;
    void returnFocus();
    QRect areaOf(Layer layer) const;
    bool routesKeysOf(QObject* receiver) const;

    QWidget* host_;
    std::vector<Slot> slots_;
    std::vector<int> topInsets_;
    QPointer<QWidget> focusedBeforeLayers_;
    std::function<void()> focusContent_;
    // Last, so that it is gone before what it asks about.
    KeyboardHome keyboardHome_;
};

}  // namespace corvanta
