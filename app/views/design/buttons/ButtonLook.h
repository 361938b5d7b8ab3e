#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>

#include <optional>
#include <variant>
#include <vector>

namespace corvanta {

// What a button style reads: the enabled flag of the control, the pointer over it, the mouse held on it.
struct ButtonState {
    bool enabled = true;
    bool hovering = false;
    bool pressed = false;
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// A top-to-bottom gradient through three stops, optionally with a white gloss that fades from the top
// edge to clear at the centre.
struct GradientFill {
    QColor top;
    QColor middle;
    QColor bottom;
    qreal whiteGlossOpacity = 0;
    friend bool operator==(const GradientFill&, const GradientFill&) = default;
};

// A flat colour (transparent for none) or a gradient, inside the button's rounded rectangle.
using ButtonFill = std::variant<QColor, GradientFill>;

// A stroke drawn inside the rounded rectangle (inset by half its width).
struct ButtonBorder {
    QColor color;
    qreal width = 1;
    friend bool operator==(const ButtonBorder&, const ButtonBorder&) = default;
};

// A blurred copy of the button's drawing in one colour; radius as the platform's shadow radius.
struct ButtonShadow {
    QColor color;
    qreal radius = 0;
    QPointF offset;
    friend bool operator==(const ButtonShadow&, const ButtonShadow&) = default;
};

// Everything a button style decides for one state, in drawing order: font and colour of the label,
// size, fill with its own thin border and brightness change, the overlay border, shadows, opacity,
// scale, and how a press is animated.
struct ButtonLook {
    QFont font;
    QColor labelColor;
    std::optional<QSizeF> frame;  // a fixed size with the label centred; else the padding around the label
    qreal horizontalPadding = 0;
    qreal verticalPadding = 0;
    qreal cornerRadius = 6;
    ButtonFill fill = QColor(Qt::transparent);
    std::optional<ButtonBorder> fillBorder;  // belongs to the fill: the brightness change covers it
    qreal brightness = 0;                    // added to each colour component of the fill
    std::optional<ButtonBorder> border;      // over the whole background, untouched by the brightness
    std::vector<ButtonShadow> shadows;
    qreal opacity = 1;
    qreal scale = 1;
    std::optional<double> pressAnimationSeconds;  // ease-out when the pressed flag changes; none: at once
    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// The look part-way through a press transition: scale, brightness and a flat fill move from the
// released look (progress 0) to the pressed one (progress 1); everything else is `current`'s.
ButtonLook lookDuringPress(const ButtonLook& released, const ButtonLook& pressed, const ButtonLook& current,
                           qreal progress);

}  // namespace corvanta
