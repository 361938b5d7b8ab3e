/*
 * Builds the button styles, each a name with a function from state and appearance to a complete
 * look. Colours are fetched when that function runs, not when the style is made, so a new
 * appearance takes effect at the next call. The functions keep nothing between calls, which lets
 * CVButton ask for the released and the pressed look of the same state and blend them. The two
 * glossy text styles share one helper; the others fill in their looks themselves.
 */
#include "app/views/design/buttons/ButtonStyle.h"

#include "app/views/design/tokens/CVColors.h"
#include "app/views/design/tokens/SystemColors.h"
#include "app/views/design/text/TextStyles.h"

namespace corvanta {
namespace {

// In seconds; CVButton turns it into an animation of 120 milliseconds.
constexpr double pressEaseOut = 0.12;
const QColor clear = QColor(Qt::transparent);

GradientFill accentGlossFill() {
    // The last value is the opacity of the white gloss at the top edge, laid over the three accent
    // stops.
    return {CV::accentGlossTop(), CV::accent(), CV::accentGlossBottom(), 0.38};
}

GradientFill dangerGlossFill() {
    return {CV::dangerGlossTop(), CV::danger(), CV::dangerGlossBottom(), 0.28};
}

QColor black(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

QColor white(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// A clear shadow stays in the list but is passed over by ButtonShadowEffect, both when it draws
// and when it reckons its margin.
QColor enabledOrClear(bool enabled, const QColor& color) {
    return enabled ? color : clear;
}

// The shared steps of the primary and destructive styles; only their colours differ.
ButtonLook glossyTextLook(const ButtonState& state, const GradientFill& gloss, const QColor& flat, QColor label,
                          const QColor& borderColor) {
    ButtonLook look;
    look.font = textFont(TextStyle::body, QFont::Bold);
    look.labelColor = label;
    look.horizontalPadding = 16;
    look.verticalPadding = 7;
    if (state.enabled) {
        look.fill = gloss;
        // Set as the fill's border rather than the overlay border, so that it lightens and darkens
        // together with the gradient.
        look.fillBorder = ButtonBorder{withOpacity(borderColor, 0.55), 0.5};
        look.brightness = glossBrightness(state);
    } else {
        // A disabled button gets a flat, faint fill with no gloss, thin border or brightness
        // change, so hovering does not alter its background.
        look.fill = withOpacity(flat, 0.28);
    }
    // The scale affects drawing only: a button 100 wide is drawn 98 wide while held, and its
    // layout size stays the same.
    look.scale = state.pressed ? 0.98 : 1;
    look.pressAnimationSeconds = pressEaseOut;
    return look;
}

}  // namespace

qreal glossBrightness(const ButtonState& state) {
    if (state.pressed) return -0.06;
    return state.hovering ? 0.05 : 0;
}

ButtonStyle CVPrimaryButtonStyle() {
    return {"CVPrimaryButtonStyle", [](const ButtonState& state, Appearance) {
                ButtonLook look = glossyTextLook(state, accentGlossFill(), CV::accent(),
                                                 state.enabled ? black(1) : black(0.4), CV::accentGlossBottom());
                // The first shadow widens from 9 to 13 under the pointer while the second stays
                // tight at 4. They are drawn in this order, so the tight one lies over the wide
                // one. Shadows are not blended by lookDuringPress() and so change at once.
                look.shadows = {
                    {enabledOrClear(state.enabled, withOpacity(CV::accent(), 0.55)), state.hovering ? 13.0 : 9.0, {}},
                    {enabledOrClear(state.enabled, withOpacity(CV::accentHi(), 0.3)), 4, {}},
                };
                return look;
            }};
}

ButtonStyle CVDestructiveButtonStyle() {
    return {"CVDestructiveButtonStyle", [](const ButtonState& state, Appearance) {
                ButtonLook look = glossyTextLook(state, dangerGlossFill(), CV::danger(),
                                                 state.enabled ? white(1) : white(0.55), CV::dangerGlossBottom());
                // One shadow only, which widens from 8 to 12 under the pointer and turns clear
                // when disabled.
                look.shadows = {
                    {enabledOrClear(state.enabled, withOpacity(CV::danger(), 0.5)), state.hovering ? 12.0 : 8.0, {}},
                };
                return look;
            }};
}

ButtonStyle CVTrashButtonStyle() {
    return {"CVTrashButtonStyle", [](const ButtonState& state, Appearance) {
                ButtonLook look;
                look.font = textFont(TextStyle::title3, QFont::Bold);
                look.labelColor = state.enabled ? black(1) : black(0.4);
                // The fixed frame makes padding irrelevant, so none is set.
                look.frame = QSizeF(48, 30);
                if (state.enabled) {
                    look.fill = accentGlossFill();
                    look.brightness = glossBrightness(state);
                } else {
                    look.fill = withOpacity(CV::accent(), 0.28);
                }
                // This is the overlay border, drawn after the brightness change, so its black
                // keeps the same strength while the fill lightens or darkens. Disabling weakens it
                // but does not remove it.
                look.border = ButtonBorder{black(state.enabled ? 0.85 : 0.3), 1.5};
                look.shadows = {
                    {enabledOrClear(state.enabled, withOpacity(CV::accent(), 0.6)), state.hovering ? 14.0 : 10.0, {}},
                };
                look.scale = state.pressed ? 0.97 : 1;
                look.pressAnimationSeconds = pressEaseOut;
                return look;
            }};
}

ButtonStyle CVAccentIconButtonStyle(qreal side) {
    // The side is captured by value because the function is called long after this one has
    // returned.
    return {"CVAccentIconButtonStyle", [side](const ButtonState& state, Appearance) {
                ButtonLook look;
                // The symbol grows with the button: a side of 28 gives a font size of 14.56.
                look.font = systemFont(side * 0.52, QFont::Bold);
                look.labelColor = state.enabled ? black(1) : black(0.4);
                look.frame = QSizeF(side, side);
                // The gradient stays when disabled; only label, border and shadow dim.
                look.fill = accentGlossFill();
                // The enabled flag plays no part in this value, as the gradient it acts on is
                // there in both cases.
                look.brightness = glossBrightness(state);
                look.border = ButtonBorder{black(state.enabled ? 0.85 : 0.3), 1.2};
                look.shadows = {
                    {enabledOrClear(state.enabled, withOpacity(CV::accent(), 0.25)), state.hovering ? 5.0 : 3.0, {}},
                };
                look.scale = state.pressed ? 0.96 : 1;
                look.pressAnimationSeconds = pressEaseOut;
                return look;
            }};
}

ButtonStyle CVSecondaryButtonStyle() {
    return {"CVSecondaryButtonStyle", [](const ButtonState& state, Appearance appearance) {
                ButtonLook look;
                look.font = textFont(TextStyle::body);
                look.labelColor = state.enabled ? SystemColors::primaryLabel().resolved(appearance)
                                                : withOpacity(SystemColors::secondaryLabel().resolved(appearance), 0.6);
                look.horizontalPadding = 12;
                look.verticalPadding = 7;
                // Hover and press change the fill whether enabled or not.
                if (state.pressed) {
                    // Both fills here are flat colours, so lookDuringPress() can blend them: from
                    // the raised surface when hovering, or from the clear default when not. In the
                    // latter case the pressed colour fades in.
                    look.fill = CV::surfacePop().resolved(appearance);
                } else if (state.hovering) {
                    look.fill = CV::surfaceRaised().resolved(appearance);
                }
                // The border is drawn in each state, so the button keeps its outline even when its
                // fill is clear.
                look.border = ButtonBorder{withOpacity(CV::hairline().resolved(appearance), state.enabled ? 1.0 : 0.5), 1};
                look.scale = state.pressed ? 0.98 : 1;
                look.pressAnimationSeconds = pressEaseOut;
                return look;
            }};
}

ButtonStyle CVGhostIconButtonStyle(qreal size) {
    return {"CVGhostIconButtonStyle", [size](const ButtonState& state, Appearance appearance) {
                // Unlike the secondary style, this one answers the pointer only while enabled.
                const bool lit = state.hovering && state.enabled;
                ButtonLook look;
                look.font = textFont(TextStyle::body);
                look.labelColor = lit ? SystemColors::primaryLabel().resolved(appearance)
                                      : SystemColors::secondaryLabel().resolved(appearance);
                look.frame = QSizeF(size, size);
                // Without this the fill stays clear and just the symbol shows. A press adds no
                // fill of its own; it changes only the scale.
                if (lit) look.fill = CV::surfaceRaised().resolved(appearance);
                // Fades the whole drawing, label included, so the colours above need no disabled
                // variants.
                look.opacity = state.enabled ? 1 : 0.5;
                look.scale = state.pressed ? 0.94 : 1;
                // Slightly quicker than the other styles: 100 milliseconds instead of 120.
                look.pressAnimationSeconds = 0.1;
                return look;
            }};
}

}  // namespace corvanta
