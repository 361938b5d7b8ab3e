/*
 * Describes the looks of two compact buttons as functions from button state to a filled-in
 * ButtonLook. Both share the corner radius and the pressed scale, and differ in weight, padding,
 * fill and border.
 */
#include "app/dialogs/settings/SettingsButtonStyles.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

namespace corvanta {
namespace {

constexpr qreal compactRadius = 5;

// A pressed button 100 wide is drawn 97 wide; released, it is back at full size.
qreal pressedScale(const ButtonState& state) {
    return state.pressed ? 0.97 : 1;
}

}  // namespace

ButtonStyle SettingsCompactPrimary() {
    // The appearance is left unnamed because this look is the same in light and dark: black text
    // on the accent gradient.
    return {"SettingsCompactPrimary", [](const ButtonState& state, Appearance) {
                ButtonLook look;
                look.font = systemFont(12, QFont::Bold);
                look.labelColor = Qt::black;
                look.horizontalPadding = 11;
                look.verticalPadding = 4;
                look.cornerRadius = compactRadius;
                look.fill = GradientFill{CV::accentGlossTop(), CV::accent(), CV::accentGlossBottom(), 0};
                look.border = ButtonBorder{QColor::fromRgbF(0, 0, 0, 0.18f), 1};
                look.shadows = {{withOpacity(CV::accent(), 0.4), 4, QPointF(0, 1)}};
                look.scale = pressedScale(state);
                return look;
            }};
}

ButtonStyle SettingsCompactSecondary() {
    // Colours are resolved inside the function, on each call, so the button follows a switch
    // between light and dark.
    return {"SettingsCompactSecondary", [](const ButtonState& state, Appearance appearance) {
                ButtonLook look;
                look.font = systemFont(12, QFont::DemiBold);
                look.labelColor = SystemColors::primaryLabel().resolved(appearance);
                look.horizontalPadding = 10;
                look.verticalPadding = 4;
                look.cornerRadius = compactRadius;
                look.fill = CV::surfaceRaised().resolved(appearance);
                look.border = ButtonBorder{CV::hairline().resolved(appearance), 1};
                look.scale = pressedScale(state);
                return look;
            }};
}

}  // namespace corvanta
