/*
 * A button widget that asks its style for a look and draws the result. Changes of hover, press,
 * enabled state and palette lead to refreshLook(), which passes the shadows to the graphics effect
 * and schedules a repaint; paintEvent() then works out the look afresh. A press goes through
 * followPressedFlag(), which starts an animation whose values move pressProgress_ and refresh the
 * look at each step.
 */
#include "app/views/design/buttons/CVButton.h"

#include "app/views/design/buttons/ButtonShadowEffect.h"
#include "app/views/design/tokens/CVColors.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace corvanta {
namespace {

// The platform's ease-out timing curve.
QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; the first two points are its control points and the
    // last is its end, which must be (1, 1).
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

CVButton::CVButton(ButtonLabel label, ButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), style_(std::move(style)), shadowEffect_(new ButtonShadowEffect(this)) {
    setText(label_.title);
    if (label_.iconOnly) setAccessibleName(label_.title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // As on the platform, a click does not take the keyboard focus; Tab does.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // The widget takes ownership of the effect. Setting another effect would delete this one and
    // leave shadowEffect_ dangling.
    setGraphicsEffect(shadowEffect_);
    pressAnimation_.setEasingCurve(easeOut());
    connect(&pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        pressProgress_ = value.toReal();
        refreshLook();
    });
    connect(this, &QAbstractButton::pressed, this, &CVButton::followPressedFlag);
    connect(this, &QAbstractButton::released, this, &CVButton::followPressedFlag);
    // Gives the effect its shadows before the first paint.
    refreshLook();
}

void CVButton::setLabel(ButtonLabel label) {
    label_ = std::move(label);
    setText(label_.title);
    if (label_.iconOnly) setAccessibleName(label_.title);
    // The size hint depends on the label and the size policy is fixed, so the layout must ask
    // again.
    updateGeometry();
    update();
}

ButtonState CVButton::buttonState() const {
    return {isEnabled(), hovering_, isDown()};
}

Appearance CVButton::appearance() const {
    return appearanceFor(palette());
}

ButtonLook CVButton::currentLook() const {
    ButtonState state = buttonState();
    const Appearance now = appearance();
    // The style is asked three times with the same enabled and hovering flags, so the released and
    // pressed looks differ by the press alone. Half-way through a press of the primary style the
    // scale is 0.99.
    const ButtonLook current = style_.look(state, now);
    state.pressed = false;
    const ButtonLook released = style_.look(state, now);
    state.pressed = true;
    return lookDuringPress(released, style_.look(state, now), current, pressProgress_);
}

QSize CVButton::sizeHint() const {
    const QSizeF size = buttonSize(style_.look(buttonState(), appearance()), label_);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void CVButton::followPressedFlag() {
    const bool down = isDown();
    // Both signals and each paint lead here; without this check a repaint would restart the
    // running animation.
    if (down == pressTarget_) return;
    pressTarget_ = down;
    const qreal target = down ? 1 : 0;
    const auto seconds = style_.look(buttonState(), appearance()).pressAnimationSeconds;
    pressAnimation_.stop();
    if (seconds && *seconds > 0) {
        pressAnimation_.setDuration(int(std::lround(*seconds * 1000)));
        // Starting from the present progress avoids a jump when the button is released early: from
        // 0.4 it runs back to 0, over the full duration.
        pressAnimation_.setStartValue(pressProgress_);
        pressAnimation_.setEndValue(target);
        pressAnimation_.start();
    } else {
        pressProgress_ = target;
    }
    refreshLook();
}

void CVButton::refreshLook() {
    shadowEffect_->setShadows(currentLook().shadows);
    update();
}

void CVButton::paintEvent(QPaintEvent*) {
    followPressedFlag();  // setDown() changes the flag without a signal
    const ButtonLook look = currentLook();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = rect();
    // Scales about the centre, so a held button shrinks evenly on all sides; the widget's own
    // rectangle, which takes the clicks, does not change.
    painter.translate(bounds.center());
    painter.scale(look.scale, look.scale);
    painter.translate(-bounds.center());
    painter.setOpacity(look.opacity);
    paintButtonBackground(painter, bounds, look);
    paintButtonLabel(painter, bounds, look, label_);
    // Drawn last so that neither fill nor label covers it, and under the same scale as the button.
    if (hasFocus()) paintFocusRing(painter, bounds, look.cornerRadius, appearance());
}

void CVButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    refreshLook();
}

void CVButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    refreshLook();
}

void CVButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    update();
}

void CVButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    update();
}

void CVButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        // A style may choose its font or padding by state or appearance, so the size is asked for
        // again too.
        updateGeometry();
        refreshLook();
    }
}

}  // namespace corvanta
