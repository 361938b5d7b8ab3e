#pragma once

#include <QObject>

class QAbstractButton;
class QWidget;

namespace corvanta {

// The keyboard of a modal layer (a dialog, sheet or card laid over its parent, the host). While the
// layer is the top-most shown modal layer of its window, Tab and Shift+Tab pressed in the host cycle
// through the layer's controls and no other key reaches a widget of the host outside it. Escape,
// Return and Enter are left to the layer's owner, which routes them; window commands (menu
// shortcuts) still work.
class ModalKeyboard : public QObject {
public:
    // Marks `layer` modal and watches the application's keys for as long as the layer lives.
    explicit ModalKeyboard(QWidget* layer);

    // Gives `layer` the keyboard: the layer itself when it takes focus or hands it on (to its default
    // control, through its focus proxy), else its first control.
    static void focusInto(QWidget& layer);
    // Whether a modal layer shown later in the window's stacking lies above `layer`.
    static bool isCovered(const QWidget& layer);
    // The control inside `area` that Tab reaches which a reader meets first: the top-most, then the
    // one nearest the start of the line; nullptr when it holds none.
    static QWidget* firstControl(QWidget& area);

    // Return and Enter press the focused push button of a layer, as Space does; a layer that keeps them
    // for its default button (a confirmation, which only its confirming key or a click confirms)
    // says so here.
    static void keepReturnForDefaultButton(QWidget& layer);
    // The focused push button inside `layer` that Return presses now; nullptr when there is none (a
    // switch or tick box is not one) or the layer keeps Return.
    static QAbstractButton* focusedButtonForReturn(QWidget& layer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* layer_;
};

}  // namespace corvanta
