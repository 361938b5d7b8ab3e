/*
 * Draws a sliding switch from a button's checked state, and ties such a button to an outside
 * value. QAbstractButton does the toggling; painting only picks the colours and the knob's side
 * from isChecked, so the knob jumps across without animation. bindToggle keeps no copy of the
 * value: it asks `read` once at the start and again after each click.
 */
#include "app/views/design/buttons/SwitchControl.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/ControlEdge.h"

#include <QPainter>
#include <QPainterPath>

namespace corvanta {
namespace {

constexpr qreal knobInset = 2;

const AppearanceColor& offTrack() {
    static const AppearanceColor colour{QColor(0, 0, 0, 38), QColor(255, 255, 255, 46)};
    return colour;
}

}  // namespace

SwitchControl::SwitchControl(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void SwitchControl::paintEvent(QPaintEvent*) {
    const Appearance appearance = appearanceFor(palette());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    // The edge marks the control out on any surface; the tinted fill alone would not.
    painter.setPen(QPen(isChecked() ? CV::accentGlossBottom() : controlEdge().resolved(appearance), 1));
    painter.setBrush(isChecked() ? CV::accent() : offTrack().resolved(appearance));
    painter.drawRoundedRect(track, radius, radius);
    painter.setPen(Qt::NoPen);

    const qreal diameter = track.height() - 2 * knobInset;
    // At 32 by 18 the track runs from 0.5 to 31.5 and is 17 high, so the knob is 17 - 4 = 13 wide;
    // its left is 2.5 when off and 31.5 - 2 - 13 = 16.5 when on.
    const qreal left = isChecked() ? track.right() - knobInset - diameter : track.left() + knobInset;
    const QRectF knob(left, track.top() + knobInset, diameter, diameter);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(CV::accent(), 0.6), 1.5));
        painter.drawRoundedRect(track, radius, radius);
    }
}

void bindToggle(QAbstractButton& control, std::function<bool()> read, std::function<void(bool)> write) {
    control.setChecked(read());
    // The control is both sender and context, so the connection and the functions it holds end
    // with the control. Whatever `read` and `write` refer to must last as long.
    QObject::connect(&control, &QAbstractButton::clicked, &control,
                     [&control, read = std::move(read), write = std::move(write)](bool checked) {
                         // The button has already toggled by now. If `write` refuses true and
                         // `read` still gives false, the control goes back to off; setChecked
                         // emits no clicked, so this does not loop.
                         write(checked);
                         control.setChecked(read());
                     });
}

}  // namespace corvanta
